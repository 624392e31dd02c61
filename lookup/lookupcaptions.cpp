/*
 * Turns table and column names into the captions a lookup window shows. LookupTitle first tries a
 * fixed table of known names. Otherwise it strips one V_ or P_ prefix, then one MA_, TA_ or MV_
 * prefix, and turns the rest into words. LookupHeading maps a few column names and otherwise
 * capitalises the words of the name.
 */
#include "lookupcaptions.h"

#include <QHash>

namespace {

QString Words(QString name) {
    // Lower case, underscores to spaces, then runs of spaces collapsed: " CENTRO__COSTO " gives
    // "centro costo".
    name = name.trimmed().toLower();
    name.replace(u'_', u' ');
    return name.simplified();
}

} // namespace

QString LookupTitle(const QString& table) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("MA_CUENTAS"), QStringLiteral("cuentas")},
        {QStringLiteral("TA_CCOSTO"), QStringLiteral("centros de costo")},
        {QStringLiteral("TA_ESTADOS"), QStringLiteral("provincias")},
        {QStringLiteral("TA_PAISES"), QStringLiteral("países")},
        {QStringLiteral("TA_TIPODOCUMENTO"), QStringLiteral("tipos de documento")},
        {QStringLiteral("TA_CONDIVA"), QStringLiteral("condiciones de I.V.A.")},
        {QStringLiteral("V_TA_CATEGORIA"), QStringLiteral("categorías")},
        {QStringLiteral("V_TA_CPRA_VTA"), QStringLiteral("condiciones de compra/venta")},
        {QStringLiteral("MA_SUBDIARIOS"), QStringLiteral("subdiarios")},
    };
    // Known names are compared trimmed and in upper case, so "ta_paises " finds "países". For an
    // unknown name, P_TA_OBRA_SOCIAL loses P_, then TA_, and becomes "Consulta de obra social".
    const QString name = table.trimmed().toUpper();
    QString what = known.value(name);
    if (what.isEmpty()) {
        QString rest = name;
        for (const QString& prefix : {QStringLiteral("V_"), QStringLiteral("P_")})
            if (rest.startsWith(prefix))
                rest = rest.mid(prefix.size());
        for (const QString& prefix :
             {QStringLiteral("MA_"), QStringLiteral("TA_"), QStringLiteral("MV_")})
            if (rest.startsWith(prefix))
                rest = rest.mid(prefix.size());
        what = Words(rest);
    }
    // A name made only of prefixes, such as "MA_", leaves no words and gives plain "Consulta".
    return what.isEmpty() ? QStringLiteral("Consulta") : QStringLiteral("Consulta de ") + what;
}

QString LookupHeading(const QString& column, bool key) {
    if (key)
        return QStringLiteral("Código");
    const QString name = column.trimmed().toUpper();
    if (name == u"DESCRIPCION")
        return QStringLiteral("Descripción");
    if (name == u"NOMBRE" || name == u"NOMBRES")
        return QStringLiteral("Nombre");
    if (name == u"CODIGO")
        return QStringLiteral("Código");
    // Any other column is lowered before its first letter is raised, so ID_CLIENTE becomes "Id
    // cliente".
    QString words = Words(column);
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}
