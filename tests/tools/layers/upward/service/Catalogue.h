/*
 * Forward-declares Model and leaves its header to moc's generated code.
 */
#pragma once

#include <QObject>

class Model;
Q_MOC_INCLUDE("presenter/Model.h")
