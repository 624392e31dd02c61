#include "codeformat.h"
