// The page frame's picture and brush, made once when the agreement page opens.
#pragma once

void createPageFrame();
