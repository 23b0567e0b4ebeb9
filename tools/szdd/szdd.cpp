#include "szdd.h"
