#include "camposconsulta.h"
