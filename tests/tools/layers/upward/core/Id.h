#pragma once

#include "../service/Reader.h"
