// The small date picker opened on a due-date cell: one month calendar in
// Italian, with the font sizes of the data folder's settings, and the chosen
// date returned in the tag.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QCalendarWidget;
class QShowEvent;
class vkMultiButton;

class frmCalendario : public QDialog
{
    Q_OBJECT
public:
    explicit frmCalendario(QWidget *parent = nullptr);
    ~frmCalendario() override;

    // The date the calendar shows and selects; an invalid date leaves today.
    void SetData(const QDate &data);
    QDate Data() const;
    // The chosen date as "dd/mm/yyyy" after Conferma, "" otherwise.
    QString tag() const { return m_tag; }

public slots:
    void cmdConferma_Click();
    void cmdAnnulla_Click();
    // The close box (and Escape) cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void impostaCalendario();

    QString m_tag;
    bool m_centrata = false;

    QCalendarWidget *Calendar1 = nullptr;
    vkMultiButton *cmdConferma = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
};

// Shows the picker on `data` (today when invalid) and waits. True, with
// `data` the chosen day, after Conferma; false, `data` untouched, otherwise.
bool ScegliData(QDate &data, QWidget *parent = nullptr);
