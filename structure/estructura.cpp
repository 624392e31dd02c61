#include "estructura.h"
