#include "presenter/Model.h"
#include "view/Item.h"
