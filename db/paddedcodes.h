#pragma once

#include <QStringList>

class Connection;

// Codes that an earlier kt410 stored with blanks around them in the
// additional data and the distributions of accounts, where plain joins on
// the code miss them.
namespace PaddedCodes {

struct Result {
    int trimmed = 0;        // rows whose codes were trimmed
    QStringList collisions; // rows left as they were: trimmed, they would be another row
};

// Trims, in one transaction, the account codes and the look-up codes of the
// rows of MA_CUENTASADIC and MA_CUENTASCCOSTO, each only where the trimmed
// code names an existing row of the table it refers to (MA_CUENTAS, the
// provinces, countries, document types, VAT conditions, sale conditions,
// categories and cost centres). A row whose trimmed key is that of another
// row (or of another row being trimmed) is left as it was and named by its
// key. The chart and the journal are never touched. Running it again finds
// nothing to do.
Result Trim(Connection& connection);

} // namespace PaddedCodes
