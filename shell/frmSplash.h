// The start-up picture: the program's name, what it does and its version,
// on screen from the opening of the database until the main window has
// finished its preparation and removes it. It has no control of its own.
#pragma once

#include <QWidget>

class QLabel;

class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    // "versione 3.1.9".
    static QString TestoVersione();
    // Writes the version into its line again, as the start-up and the main
    // window's preparation do each time they show the picture.
    void MostraVersione();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *Label1_0 = nullptr;   // "Gestione punto vendita"
    QLabel *Label1_1 = nullptr;   // "magazzino e anagrafica clienti"
    QLabel *Label2 = nullptr;
    QLabel *lbVersion = nullptr;
};
