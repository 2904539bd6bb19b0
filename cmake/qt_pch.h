// Precompiled Qt headers used by nearly every translation unit.
#pragma once
#ifdef __cplusplus
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtSql/QtSql>
#include <memory>
#include <vector>
#include <functional>
#endif
