// The window that shows an electronic invoice: the five pages of its control
// and the "fine" button. The invoice's owner (FatturaElettronica) makes it,
// hidden, when the invoice must be shown, and runs it modally when a file
// could not be written, opening on the error page. Closing it tells the
// owner, which ends the invoice with it. Its button is the button library's
// own build, made through the class registry and reached by its members'
// dispatch identifiers, as the window was designed to host it.
#pragma once

#include <QDialog>

class vkpFatturaElettronica;
class vkpFatturaElettronicaView;

class frmFatturaElettronica : public QDialog
{
    Q_OBJECT
public:
    // Shows `fe`, which must outlive the window.
    explicit frmFatturaElettronica(vkpFatturaElettronica &fe, QWidget *parent = nullptr);
    ~frmFatturaElettronica() override;

    // The control shown.
    vkpFatturaElettronica &FE() { return m_fe; }

    // The pages filled from the model, on the page the control chose.
    void MostraModello();

signals:
    // Closed by its button or its close box.
    void chiusa();

public slots:
    void cmdFine_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    vkpFatturaElettronica &m_fe;

    // Controls, under their design names (tests find them by these).
    vkpFatturaElettronicaView *FEView = nullptr;
    QWidget *cmdFine = nullptr;
};
