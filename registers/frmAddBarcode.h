// The dialog the article look-up shows for a code that is neither an article
// code nor a barcode, when the shop lets it offer to attach the barcode to an
// article. It only informs: its fields and buttons carry no action, it reads
// nothing from its opener and returns nothing; the user closes it.
#pragma once

#include <QDialog>

class Label_Bexa;
class QLabel;
class QLineEdit;
class vkMultiButton;

class frmAddBarcode : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddBarcode(QWidget *parent = nullptr);

    // Texts of the two explanatory labels from the language file.
    void SetLingua();

    // Shows the dialog modally over the active window and returns when it
    // is closed: what the article look-up calls.
    static void Mostra();
    // Installs Mostra as the article look-up's barcode dialog.
    static void Collega();

private:
    Label_Bexa *Label_Bexa0;     // not associated
    Label_Bexa *Label_Bexa1;     // how to associate it
    Label_Bexa *Label_Bexa2;     // beside txArticolo
    Label_Bexa *Label_Bexa3;     // beside lbDescrizione
    Label_Bexa *Label_Bexa4;     // beside txQuantita
    QLineEdit *txArticolo;
    QLabel *lbDescrizione;
    QLineEdit *txQuantita;
    vkMultiButton *cmdConferma;
    vkMultiButton *cmdAnnulla;
};
