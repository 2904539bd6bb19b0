// State and scaling pass of autoStyle (not part of its interface).
#pragma once

#include "controls/layout/autoStyle.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class autoStylePrivate
{
public:
    explicit autoStylePrivate(autoStyle *q) : q(q) {}

    void HostResized();
    void CaptureDesign(const QList<QWidget *> &controls);
    void Scale(const QList<QWidget *> &controls, double rx, double ry);
    QList<QWidget *> Controls() const;

    autoStyle *q;
    qint32 designWidth = 0;    // twips
    qint32 designHeight = 0;
    bool resizeEnabled = true;
    bool tagsCaptured = false;
    bool userMode = true;
    QPointer<QWidget> host;
};
