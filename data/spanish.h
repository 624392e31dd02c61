#pragma once

class QCoreApplication;

// Installs Qt's own Spanish texts: standard buttons read "Sí", "No",
// "Aceptar", "Cancelar", and the drivers' and files' messages are Spanish.
// Needs no widgets, so every program of kt410 loads it. Answers whether they
// were found.
bool LoadSpanishTranslations(QCoreApplication& app);
