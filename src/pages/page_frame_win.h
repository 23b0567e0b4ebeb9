// The page frame's picture and brush, made once when the agreement page opens.
#pragma once
#include <windows.h>

void createPageFrame();
