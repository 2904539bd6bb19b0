// The date box with its tick box: the tick decides whether there is a date.
#include "controls/forms/CheckedDateEdit.h"

#include "controls/forms/Forms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QStyle>

namespace {
constexpr int kSpazio = 2;
}

CheckedDateEdit::CheckedDateEdit(QWidget *parent) : QWidget(parent)
{
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("spunta"));
    m_date = CasellaData(this, "data", QRect());
    m_date->setDate(QDate::currentDate());
    connect(m_check, &QCheckBox::toggled, this, &CheckedDateEdit::syncEnabled);
    // A new check box starts unticked and toggled fires only on a change, so the date box has to
    // be disabled by hand here.
    syncEnabled();
    layoutChildren();
}

std::optional<QDate> CheckedDateEdit::value() const
{
    if (!m_check->isChecked())
        return std::nullopt;
    return m_date->date();
}

bool CheckedDateEdit::hasDate() const { return m_check->isChecked(); }

void CheckedDateEdit::setValue(const QDate &date)
{
    if (!date.isValid()) {
        clear();
        return;
    }
    // The date goes in before the tick, so a slot on toggled that calls value() already reads the
    // new date.
    m_date->setDate(date);
    m_check->setChecked(true);
}

void CheckedDateEdit::clear() { m_check->setChecked(false); }

void CheckedDateEdit::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutChildren();
}

void CheckedDateEdit::layoutChildren()
{
    const int spunta = m_check->sizeHint().width();
    m_check->setGeometry(0, 0, spunta, height());
    // A narrow widget leaves the date box no width rather than a negative one: width 10 with a
    // 20-pixel tick gives 10 - 20 - 2 = -12, raised to 0.
    m_date->setGeometry(spunta + kSpazio, 0, qMax(0, width() - spunta - kSpazio), height());
}

void CheckedDateEdit::syncEnabled() { m_date->setEnabled(m_check->isChecked()); }
