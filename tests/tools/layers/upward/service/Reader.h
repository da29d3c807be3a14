#pragma once

#include "platform/Clock.h"
#include "messages.pb.h"
