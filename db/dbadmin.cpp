#include "dbadmin.h"
