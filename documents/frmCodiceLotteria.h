// The small dialog that asks for the customer's receipt-lottery code: a box
// of eight characters and the confirm and cancel buttons. Confirming takes
// eight letters or digits, or an empty box (no code); anything else is
// refused with a message and the dialog stays open. Its texts are fixed.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class vkMultiButton;

class frmCodiceLotteria : public QDialog
{
    Q_OBJECT
public:
    explicit frmCodiceLotteria(QWidget *parent = nullptr);
    ~frmCodiceLotteria() override;

    // "OK" after a confirmed code (or empty box), "" after cancel or the
    // close box.
    QString tag() const { return m_tag; }
    // The box's text as typed.
    QString Testo() const;

public slots:
    void cmdConferma_Click();
    void cmdAnnulla_Click();
    // The close box (and Escape) cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_tag;
    QLineEdit *txCodiceLotteria = nullptr;
    vkMultiButton *cmdConferma = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    bool m_centrata = false;
};

// What the document window's lottery button does: asks for the code and
// answers it in capitals when confirmed, "" when the box was left empty or
// the dialog was cancelled (a cancel drops a code kept before, too).
QString ChiediCodiceLotteria(QWidget *parent = nullptr);
