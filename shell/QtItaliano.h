// Qt's own texts in Italian: the standard dialogs, the fields' context menus
// and the standard buttons that Qt draws read as the rest of the program does.
#pragma once

namespace QtItaliano {

// Makes Italian the system locale Qt's own widgets format with (the file
// dialog's dates, sizes and decimal comma), whatever the machine's. It must
// run before the application object is made, which reads the locale once.
void ImpostaLocale();

// Installs Qt's Italian catalogues on the running application, and the few
// texts of Qt's file dialog those catalogues lack. Call it once the
// application object exists and before the first window. False when the
// catalogues are not installed: the standard texts then stay as Qt ships them.
bool CaricaTraduzioni();

} // namespace QtItaliano
