#pragma once

#include "presenter/Model.h"
#include "core/Id.h"
