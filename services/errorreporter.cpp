#include "errorreporter.h"
