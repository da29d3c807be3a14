#include "Reader.h"

#include "presenter/Model.h"
