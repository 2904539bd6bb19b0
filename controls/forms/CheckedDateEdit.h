// A date box with a tick box in front of it, for dates that may be missing:
// ticked it holds a date, unticked it holds none and shows its date greyed.
#pragma once

#include <QDate>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;

class CheckedDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit CheckedDateEdit(QWidget *parent = nullptr);

    // The date, or nothing when the box is unticked.
    std::optional<QDate> value() const;
    bool hasDate() const;
    // Ticks the box and shows `date`; an invalid date unticks it.
    void setValue(const QDate &date);
    // Unticks the box; the date shown stays, greyed.
    void clear();

    QCheckBox *checkBox() const { return m_check; }
    QDateEdit *dateEdit() const { return m_date; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutChildren();
    void syncEnabled();

    QCheckBox *m_check = nullptr;
    QDateEdit *m_date = nullptr;
};
