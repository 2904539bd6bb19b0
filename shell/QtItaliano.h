// Qt's own texts in Italian: the standard dialogs, the fields' context menus
// and the standard buttons that Qt draws read as the rest of the program does.
#pragma once

namespace QtItaliano {

// Installs Qt's Italian catalogues on the running application, whatever the
// machine's language. Call it once the application object exists and before
// the first window. False when the catalogues are not installed: the
// standard texts then stay as Qt ships them.
bool CaricaTraduzioni();

} // namespace QtItaliano
