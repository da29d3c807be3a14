#pragma once

#include <QObject>

#include "core/Id.h"
