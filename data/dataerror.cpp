#include "dataerror.h"
