// State and paint pipeline of Label_Bexa (not part of its interface).
#pragma once

#include "controls/common/GdiSurface.h"
#include "controls/label/Label_Bexa.h"

#include <QImage>

class QPainter;

class Label_BexaPrivate
{
public:
    explicit Label_BexaPrivate(Label_Bexa *q);

    // Paint pipeline (Label_BexaDraw.cpp).
    void UpdateLabel();
    void DrawLabel(const QString &D);
    int DrawLabelText(QPainter &p, const QString &text, const GdiRect &r, bool wrap);
    void DrawTextOutline(QPainter &p, const QString &text, const GdiRect &r, bool wrap, int size);
    void DrawTextShadow(QPainter &p, const QString &text, const GdiRect &r, bool wrap);
    void DrawGradient(int style);
    QString DisplayText() const;

    void Changed(const char *name);

    Label_Bexa *q;

    QString Text;
    bool AutoSize = false;
    int BackColor = 0;
    int ForeColor = 0;
    int BorderColor = 0;
    int BorderStyle = 0;
    int BorderSize = 0;
    bool WordWrap = false;
    bool TiengViet = false;
    bool Transparent = false;
    int EdgeSpace = 0;
    int OutlineColor = 0;
    bool Shadow = false;
    qint16 ShadowDepth = 0;
    int ShadowStyle = 0;
    int ShadowColorStart = 0;
    int ShadowColorEnd = 0;
    int Alignment = 0;
    int BackColorStyle = 0;
    int GradientBackColorStyle = 0;
    int GradientBackColorStart = 0;
    int GradientBackColorEnd = 0;
    int LineCount = 0;

    // tPic: the off-screen drawing buffer (clear on a see-through label), and
    // the picture last published.
    QImage tPic;
    QImage picture;
    bool settingFont = false;
    bool afterDoubleClick = false;
};
