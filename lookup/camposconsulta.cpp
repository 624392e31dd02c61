/*
 * Maps the name of a lookup source to the columns a lookup shows: its description column, its key
 * column and an optional second column. Lookup tries its rules in a fixed order and the first
 * match wins. The order is named views, personnel tables, a few single names, stock tables, fixed
 * masters, then the TA_, MA_, [MA_CA and MV_PRO prefixes, so a name matched by an earlier rule
 * never reaches the prefix rules. CamposConsulta copies the result into its outputs and leaves
 * them untouched when no rule matches.
 */
#include "camposconsulta.h"

#include <QStringList>
#include <optional>

namespace {

// Whole-string comparison ignoring case, so "ta_rubros" matches "TA_Rubros".
bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool OneOf(const QString& name, const QStringList& list) {
    return list.contains(name, Qt::CaseInsensitive);
}

// Compares only the first length characters of name; a name shorter than length never matches,
// since its whole text is shorter than the prefix.
bool Begins(const QString& name, int length, const QString& prefix) {
    return Same(name.left(length), prefix);
}

// "ID" + the name from position `from` on (0-based), keeping the case the
// name was written in; a final S of either case dropped when asked.
QString BuiltKey(const QString& name, qsizetype from, bool dropFinalS) {
    // Example: BuiltKey("V_TA_Bancos", 5, true) takes "Bancos", gives "IDBancos" and drops the S,
    // giving "IDBanco"; BuiltKey("TA_Deposito", 3, true) gives "IDDeposito", with nothing dropped.
    QString key = QStringLiteral("ID") + name.mid(from);
    if (dropFinalS && key.endsWith(u'S', Qt::CaseInsensitive))
        key.chop(1);
    return key;
}

struct Columns {
    QString description, key, second;
};

// The columns of a lookup source, or nothing when no rule knows the name.
std::optional<Columns> Lookup(const QString& name) {
    // The key column is the name exactly as passed in, not a built one.
    if (Same(name, QStringLiteral("V_TA_Cpte")))
        return Columns{QStringLiteral("Descripcion"), name, {}};

    static const QStringList views = {
        "V_TA_Bancos",   "V_TA_MotivoVta", "V_TA_MotivoCpra",   "V_TA_Deposito", "V_TA_Tecnicos",
        "V_TA_Tareas",   "V_TA_Unidad",    "V_TA_TipoArticulo", "V_TA_Rubros",   "V_TA_MotivoStock",
        "V_TA_CPRA_VTA", "V_TA_CATEGORIA", "V_TA_DESTINO",      "V_TA_ORIGEN"};
    if (OneOf(name, views)) {
        // V_TA_ is five characters, so V_TA_Rubros gives IDRubro and V_TA_ORIGEN gives IDORIGEN;
        // the two views whose keys do not follow this pattern are overridden just below.
        QString key = BuiltKey(name, 5, true);
        if (Same(name, QStringLiteral("V_TA_CPRA_VTA")))
            key = QStringLiteral("IDCOND_CPRA_VTA");
        else if (Same(name, QStringLiteral("V_TA_TipoArticulo")))
            key = QStringLiteral("IDTIPO");
        const QString description = Same(name, QStringLiteral("V_TA_Tecnicos"))
                                        ? QStringLiteral("NOMBRE")
                                        : QStringLiteral("DESCRIPCION");
        return Columns{description, key, {}};
    }

    static const QStringList personnel = {
        "P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",   "P_TA_CentroMedico",
        "P_TA_FormasDePago", "P_MA_Empresas",      "P_TA_ZONARESIDENCIA",   "P_TA_ObraSocial",
        "P_TA_MotivoEgreso", "P_TA_Grupos",        "P_TA_EstadoBusqueda",   "P_TA_Areas",
        "P_TA_IDIOMAS",      "P_TA_TITULOs",       "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco",
        "P_TA_EstadoCivil"};
    if (OneOf(name, personnel)) {
        const bool areas = Same(name, QStringLiteral("P_TA_Areas"));
        const QString description = Same(name, QStringLiteral("P_MA_Empresas"))
                                        ? QStringLiteral("NombreEmpresa")
                                        : QStringLiteral("Descripcion");
        // P_TA_ and P_MA_ are also five characters: P_TA_Grupos gives IDGrupo and P_MA_Empresas
        // gives IDEmpresa, while P_TA_Areas keeps its S and gives IDAreas.
        return Columns{description, BuiltKey(name, 5, !areas), {}};
    }

    if (Same(name, QStringLiteral("P_SINDICATOS")))
        return Columns{QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"), {}};
    if (Same(name, QStringLiteral("P_TA_Funciones")))
        return Columns{QStringLiteral("DESCRIPCION"), BuiltKey(name, 5, false), {}};

    static const QStringList stock = {"TA_Categoria", "TA_Deposito", "TA_MotivoStock",
                                      "TA_TipoArticulo", "TA_Rubros"};
    if (OneOf(name, stock)) {
        const QString key = Same(name, QStringLiteral("TA_TipoArticulo")) ? QStringLiteral("IDTIPO")
                                                                          : BuiltKey(name, 3, true);
        return Columns{QStringLiteral("DESCRIPCION"), key, {}};
    }

    if (Same(name, QStringLiteral("P_MA_Clientes")))
        return Columns{QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), {}};
    if (Same(name, QStringLiteral("TA_Cpte")))
        return Columns{QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"),
                       QStringLiteral("DESCRIPCION")};
    if (Same(name, QStringLiteral("V_MA_ARTICULOS")))
        return Columns{QStringLiteral("DESCRIPCION"), BuiltKey(name, 5, true),
                       QStringLiteral("DESCRIPCION")};
    if (Same(name, QStringLiteral("MA_ARTICULOS")))
        return Columns{QStringLiteral("DESCRIPCION"), BuiltKey(name, 3, true),
                       QStringLiteral("DESCRIPCION")};

    struct Fixed {
        const char* name;
        Columns columns;
    };
    // These masters have fixed columns and are checked before the general TA_ and MA_ rules;
    // TA_USUARIOS has no second column.
    static const Fixed masters[] = {
        {"MA_MODELOS", {"NOMBRE", "NOMBRE", "NOMBRE"}},
        {"MA_CHOFERES", {"APELLIDO", "CODIGO", "NOMBRES"}},
        {"MA_DESTINATARIOS", {"NOMBRE", "CODIGO", "NOMBRE"}},
        {"MA_VEHICULOS", {"PATENTE", "PATENTE", "MODELO"}},
        {"MV_EJERCICIOS", {"DESCRIPCION", "PERIODO", "DESCRIPCION"}},
        {"TA_USUARIOS", {"NOMBRE", "NOMBRE", ""}},
    };
    for (const Fixed& m : masters) {
        if (Same(name, QLatin1StringView(m.name)))
            return m.columns;
    }

    // Any TA_ table not matched by the lists above is keyed by CODIGO and described by
    // DESCRIPCION.
    if (Begins(name, 3, QStringLiteral("TA_")))
        return Columns{QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"),
                       QStringLiteral("DESCRIPCION")};

    if (Begins(name, 3, QStringLiteral("MA_"))) {
        // Only the first six characters decide, so MA_CLIENTES_X is a client table.
        static const QStringList companies = {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE"};
        const QString head = name.left(6);
        if (OneOf(head, companies))
            return Columns{QStringLiteral("Razon_Social"), QStringLiteral("Codigo"),
                           QStringLiteral("Razon_Social")};
        // Client tables differ from the others only in their second column, Codigo_sucursal
        // instead of the name.
        if (Same(head, QStringLiteral("MA_CLI")))
            return Columns{QStringLiteral("Razon_Social"), QStringLiteral("Codigo"),
                           QStringLiteral("Codigo_sucursal")};
        // Any other MA_ table, for example MA_CUENTAS (head MA_CUE), uses Descripcion and Codigo.
        return Columns{QStringLiteral("Descripcion"), QStringLiteral("Codigo"),
                       QStringLiteral("Descripcion")};
    }

    // The bracket is part of the compared text, so only a bracketed name matches here; an
    // unbracketed MA_CA name has already been taken by the MA_ rule.
    if (Begins(name, 6, QStringLiteral("[MA_CA")))
        return Columns{QStringLiteral("nombre"), QStringLiteral("Codigo"),
                       QStringLiteral("nombre")};
    if (Begins(name, 6, QStringLiteral("MV_PRO")))
        return Columns{QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO")};

    return std::nullopt;
}

} // namespace

void CamposConsulta(const QString& tabla, QString& campoDescripcion, QString& campoCodigo,
                    QString& campoSecundario) {
    if (const auto columns = Lookup(tabla)) {
        campoDescripcion = columns->description;
        campoCodigo = columns->key;
        campoSecundario = columns->second;
    }
}
