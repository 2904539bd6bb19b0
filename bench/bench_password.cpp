// Times the password hash: our HashPassword and VerificaPassword, OpenSSL's
// bare PKCS5_PBKDF2_HMAC with the same salt length, count and key length, and
// the earlier derivation (Qt's PBKDF2) for comparison; then the program's
// start to its main window, with the splash's hold passed on the manual
// clock, on a new shop (schema upgrade, the administrator's initial password
// hashed, the automatic login checked) and on the same shop again.
//
//   bench_password [runs]      (default 9)
#include "platform/Database.h"
#include "shell/modUtenti.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <openssl/evp.h>
#include <vector>

namespace {

// Milliseconds. misura and riassunto fill it by position, so the order median, minimum, maximum
// must stay as it is.
struct Misure
{
    double mediana = 0, minimo = 0, massimo = 0;
};

// Times each call of f on its own and sorts the results. Needs volte of at least 1, since an empty
// vector has no element to return; main clamps its argument for this. With 9 runs the median is
// index 4; with an even count, such as 4, index 2 is the upper of the two middle values, not their
// mean.
Misure misura(int volte, const std::function<void()> &f)
{
    std::vector<double> ms;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void stampa(const char *cosa, const Misure &m)
{
    std::printf("%-44s median %8.1f ms   (min %8.1f, max %8.1f)\n", cosa, m.mediana, m.minimo, m.massimo);
}

// Set by main before the first avvio, which takes the executable from it.
QString programma;   // the program folder of the start-up runs

// QFile::copy refuses a target that exists, so the target is removed first. The copy also inherits
// the source's permissions: resetting them to owner read and write keeps a read-only template from
// giving a database that cannot be written, but it drops the execute bit too, which main puts back
// on the program.
bool copia(const QString &da, const QString &a)
{
    QFile::remove(a);
    if (!QFile::copy(da, a)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(da));
        return false;
    }
    QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool scrivi(const QString &path, const QByteArray &testo)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(testo);
    f.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// One start of the program on `dati`: the milliseconds until it reports its
// main window up, or -1.
double avvio(const QString &dati, const QString &config)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window come up on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QUINDARO_NONINTERACTIVE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUINDARO_MANUAL_CLOCK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // bytesAvailable and waitForReadyRead below look at the current read channel only, so it must
    // be the one on which the ready message arrives.
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    // Started before the process, so that creating and loading it counts in the figure.
    t.start();
    p.start(QDir(programma).filePath(QStringLiteral("quindaro-pos")), {dati});
    QByteArray err;
    double ms = -1;
    // The second condition drains what a process that has already ended left in the buffer. A
    // program that exits without the ready word leaves ms at -1.
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        // Returns as soon as output arrives, so the 50 ms does not round the figure up; it only
        // bounds how late the 60-second limit is noticed.
        p.waitForReadyRead(50);
        // Accumulated, since the word may be split across two reads.
        err += p.readAllStandardError();
        if (err.contains("pronto")) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
        if (t.elapsed() > 60000)
            break;
    }
    if (ms < 0)
        std::fprintf(stderr, "the program did not come up:\n%s\n", err.constData());
    // Asked to end first, killed after 20 seconds. The last wait matters because the next start
    // may use the same data folder.
    p.terminate();
    if (!p.waitForFinished(20000))
        p.kill();
    p.waitForFinished(5000);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, which becomes 1 run, as does a negative count.
    const int volte = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 9);
    // Ten characters but twelve bytes in UTF-8, as each accented letter takes two.
    const QString password = QString::fromUtf8("Caffè-Già9");
    const int iterazioni = PasswordUtenti::kIterazioni;
    std::printf("PBKDF2-HMAC-SHA256, %d iterations, %d-byte salt, %d-byte key; %d runs each\n\n", iterazioni,
                PasswordUtenti::kByteSale, PasswordUtenti::kByteChiave, volte);

    QString stored;
    // The last hash stays in stored, which the verification runs below need.
    const Misure hash = misura(volte, [&] { stored = HashPassword(password); });
    const Misure verifica = misura(volte, [&] {
        if (!VerificaPassword(password, stored))
            std::fprintf(stderr, "verification failed\n");
    });

    QByteArray sale(PasswordUtenti::kByteSale, Qt::Uninitialized);
    QRandomGenerator::system()->generate(sale.begin(), sale.end());
    // Both bare derivations get these same bytes and the same salt, so their times compare
    // directly.
    const QByteArray testo = password.toUpper().toUtf8();
    const Misure openssl = misura(volte, [&] {
        unsigned char key[PasswordUtenti::kByteChiave];
        PKCS5_PBKDF2_HMAC(testo.constData(), int(testo.size()), reinterpret_cast<const unsigned char *>(sale.constData()),
                          int(sale.size()), iterazioni, EVP_sha256(), int(sizeof key), key);
    });
    // Three runs at most, whatever the argument: the default 9 gives 3 here, and an argument of 2
    // gives 2.
    const Misure qt = misura(std::min(volte, 3), [&] {
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, testo, sale, iterazioni, PasswordUtenti::kByteChiave);
    });

    stampa("HashPassword (ours, through OpenSSL)", hash);
    stampa("VerificaPassword (ours)", verifica);
    stampa("PKCS5_PBKDF2_HMAC (OpenSSL, bare)", openssl);
    stampa("QPasswordDigestor (the earlier derivation)", qt);
    // A ratio of 1 means that our function costs no more than the bare derivation; 1.050 would be
    // 5% on top.
    std::printf("ratio ours / OpenSSL (medians): hash %.3f, verification %.3f\n", hash.mediana / openssl.mediana,
                verifica.mediana / openssl.mediana);
    std::printf("ratio earlier / OpenSSL (medians): %.1f\n\n", qt.mediana / openssl.mediana);

    // The start-up: a program folder of its own beside a copy of the program,
    // a new shop each run.
    const QDir bin(QCoreApplication::applicationDirPath());
    // Removes the whole tree when main returns, early returns included.
    QTemporaryDir radice;
    programma = QDir(radice.path()).filePath(QStringLiteral("programma"));
    QDir().mkpath(programma);
    for (const char *f : {"ITALIANO.dat", "FISKORA2.INI", "stati.txt", "paesi.csv", "province.csv", "error.wav",
                          "rowok.wav", "classes.ini"}) {
        // A file absent beside the benchmark is skipped; one that is there but cannot be copied
        // ends the run.
        if (QFile::exists(bin.filePath(QLatin1String(f))) && !copia(bin.filePath(QLatin1String(f)), QDir(programma).filePath(QLatin1String(f))))
            return 1;
    }
    if (!copia(bin.filePath(QStringLiteral("ITALIANO.dat")), QDir(programma).filePath(QStringLiteral("language.dat")))
        || !copia(bin.filePath(QStringLiteral("quindaro-pos")), QDir(programma).filePath(QStringLiteral("quindaro-pos"))))
        return 1;
    // Without this the start in avvio would fail, as copia leaves the file without its execute
    // bit.
    QFile::setPermissions(QDir(programma).filePath(QStringLiteral("quindaro-pos")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = QDir(radice.path()).filePath(QStringLiteral("config"));
    QDir().mkpath(config);

    std::vector<double> primi, secondi;
    for (int i = 0; i < volte; ++i) {
        // A folder per round, so that each first start meets an untouched template.
        const QString dati = QDir(radice.path()).filePath(QStringLiteral("dati%1").arg(i));
        QDir().mkpath(dati);
        const QString db = QDir(dati).filePath(QStringLiteral("quindaro"));
        if (!copia(bin.filePath(QStringLiteral("template/quindaro")), db))
            return 1;
        {
            // The inner block ends the connection's life before the program is started on the same
            // database.
            DbConnection c;
            if (!c.open(db) || !c.execute(QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_PARTIVA) "
                                                         "VALUES ('Bottega Prova', '01234567890')")))
                return 1;
        }
        // Rewritten for each new shop, not between its two starts. The two passwords differ in
        // case only.
        if (!scrivi(QDir(programma).filePath(QStringLiteral("Quindaro.ini")),
                    "[CONFIG]\r\nADMINPASSWORD=Primo-Avvio\r\nAUTOUSERNAME=Admin\r\nAUTOPASSWORD=primo-avvio\r\n"))
            return 1;
        // The order counts: the first start works on the fresh template, the second on what the
        // first left in the same folder.
        const double primo = avvio(dati, config);
        const double secondo = avvio(dati, config);
        if (primo < 0 || secondo < 0)
            return 1;
        primi.push_back(primo);
        secondi.push_back(secondo);
    }
    // Takes the vector by value, so sorting leaves the caller's order alone. It is never empty,
    // since volte is at least 1.
    const auto riassunto = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return Misure{v[v.size() / 2], v.front(), v.back()};
    };
    stampa("start to main window, new shop", riassunto(primi));
    stampa("start to main window, same shop again", riassunto(secondi));
    std::printf("(the process's whole start, the splash's 4 s hold passed on the manual clock)\n");
    return 0;
}
