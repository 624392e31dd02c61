/*
 * Loads rows into a database whose schema already exists: either the whole demo company, or a new
 * company's starting parameters and look-up tables. Static arrays in the anonymous namespace hold
 * the data: chart of accounts, parameters, data ranges, look-ups, cost-centre shares, journal
 * entries and cash-flow details. Small loaders turn each array into INSERT or UPDATE statements
 * run through Connection::execute with positional values. LoadDemo runs everything in one
 * Transaction: parameters, look-ups, ranges and subledgers first, then accounts with their extra
 * data and cost-centre shares, then the journal and cash-flow details. LoadCompany reuses only
 * loadParameters and loadLookups.
 */
#include "dbadmin.h"

#include "codeformat.h"
#include "connection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <vector>

// The demo company "DEMO S.A.": an Argentine trading company whose chart of
// accounts uses the level widths 1, 1, 2, 2, 3, 2 (codes such as 1, 11, 1101,
// 110101, 110101001, 11010100101). Its current period is 2026; 2025 holds a
// few earlier entries.

namespace {

// Shared by the PERIODO parameter and by the PERIODO of every current-period journal entry, so the
// two always agree.
const char* const CurrentPeriod = "2026";

// Flags of an account: T title, B blocked, C purchases VAT book, V sales VAT
// book, U fixed asset, X dropped, 1-4 adjusted by that index.
struct Account {
    // Digits only. Its length is the running sum of the level widths, so a code has 1, 2, 4, 6, 9
    // or 11 characters.
    const char* code;
    const char* name;
    // Letters may appear in any order, since loadAccounts tests each one with contains, and a
    // digit also sets AJUSTE. So "U2" marks a fixed asset adjusted by index 2, and "" a plain
    // account.
    const char* flags;
};

// Rows with T are written with TITULO 1 and check digit 0; all others get CodeCheckDigit of their
// code. Every code named by the journal, the shares, the extra data, the manual texts, the
// subledgers and the cash-flow rows appears here.
const Account Chart[] = {
    {"1", "ACTIVO", "T"},
    {"11", "ACTIVO CORRIENTE", "T"},
    {"1101", "CAJA Y BANCOS", "T"},
    {"110101", "CAJA", "T"},
    {"110101001", "Caja Moneda Nacional", ""},
    {"110101002", "Caja Moneda Extranjera", ""},
    {"110101003", "Fondo Fijo", ""},
    {"110102", "BANCOS", "T"},
    {"110102001", "BANCO DE LA NACION ARGENTINA", "T"},
    {"11010200101", "Banco Nación Cta. Cte.", ""},
    {"11010200102", "Banco Nación Caja de Ahorro", ""},
    {"110102002", "BANCO DE GALICIA", "T"},
    {"11010200201", "Banco Galicia Cta. Cte.", ""},
    {"11010200202", "Banco Galicia Cta. U$S", ""},
    {"110102003", "Banco Provincia Cta. Cte.", ""},
    {"110103", "VALORES A DEPOSITAR", "T"},
    {"110103001", "Cheques de Terceros", ""},
    {"110103002", "Cheques de Pago Diferido", ""},
    {"1102", "INVERSIONES", "T"},
    {"110201", "INVERSIONES TEMPORARIAS", "T"},
    {"110201001", "Plazos Fijos", ""},
    {"110201002", "Fondos Comunes de Inversión", ""},
    {"110201003", "Títulos Públicos", "3"},
    {"1103", "CREDITOS POR VENTAS", "T"},
    {"110301", "DEUDORES POR VENTAS", "T"},
    {"110301001", "Clientes Varios", ""},
    {"110301002", "Supermercados del Sur S.A.", ""},
    {"110301003", "Distribuidora Norte S.R.L.", ""},
    {"110301004", "Ferretería El Tornillo", ""},
    {"110301005", "Juan Pérez", ""},
    {"110302", "DOCUMENTOS A COBRAR", "T"},
    {"110302001", "Documentos a Cobrar", ""},
    {"110302002", "Cheques Rechazados", ""},
    {"110303", "PREVISIONES", "T"},
    {"110303001", "Previsión Deudores Incobrables", ""},
    {"1104", "OTROS CREDITOS", "T"},
    {"110401", "CREDITOS FISCALES", "T"},
    {"110401001", "IVA Crédito Fiscal", "C"},
    {"110401002", "IVA Percepciones Sufridas", "C"},
    {"110401003", "Retenciones Ganancias Sufridas", ""},
    {"110401004", "Anticipos Imp. a las Ganancias", ""},
    {"110401005", "Ingresos Brutos Saldo a Favor", ""},
    {"110402", "CREDITOS CON EL PERSONAL", "T"},
    {"110402001", "Anticipos al Personal", ""},
    {"110402002", "Préstamos al Personal", ""},
    {"110402003", "Fondos a Rendir", ""},
    {"110403", "CREDITOS DIVERSOS", "T"},
    {"110403001", "Seguros Pagados por Adelantado", ""},
    {"110403002", "Alquileres Pagados por Adelant", ""},
    {"1105", "BIENES DE CAMBIO", "T"},
    {"110501", "MERCADERIAS", "T"},
    {"110501001", "Mercaderías de Reventa", "1"},
    {"110501002", "Mercaderías en Tránsito", ""},
    {"110501003", "Materias Primas", "1"},
    {"110501004", "Productos en Proceso", ""},
    {"110501005", "Productos Terminados", ""},
    {"12", "ACTIVO NO CORRIENTE", "T"},
    {"1201", "CREDITOS NO CORRIENTES", "T"},
    {"120101", "DEPOSITOS EN GARANTIA", "T"},
    {"120101001", "Depósitos en Garantía", ""},
    {"1202", "BIENES DE USO", "T"},
    {"120201", "INMUEBLES", "T"},
    {"120201001", "Terrenos", "U2"},
    {"120201002", "Edificios", "U2"},
    {"120201003", "Amort. Acum. Edificios", "U2"},
    {"120202", "RODADOS", "T"},
    {"120202001", "Rodados", "U"},
    {"120202002", "Amort. Acum. Rodados", "U"},
    {"120203", "MUEBLES Y UTILES", "T"},
    {"120203001", "Muebles y Útiles", "U"},
    {"120203002", "Amort. Acum. Muebles y Útiles", "U"},
    {"120204", "EQUIPOS DE COMPUTACION", "T"},
    {"120204001", "Equipos de Computación", "U"},
    {"120204002", "Amort. Acum. Equipos Computac.", "U"},
    {"120205", "INSTALACIONES", "T"},
    {"120205001", "Instalaciones", "U"},
    {"120205002", "Amort. Acum. Instalaciones", "U"},
    {"1203", "ACTIVOS INTANGIBLES", "T"},
    {"120301", "INTANGIBLES", "T"},
    {"120301001", "Marcas y Patentes", ""},
    {"120301002", "Software", ""},
    {"120301003", "Llave de Negocio", "X"},
    {"2", "PASIVO", "T"},
    {"21", "PASIVO CORRIENTE", "T"},
    {"2101", "DEUDAS COMERCIALES", "T"},
    {"210101", "PROVEEDORES", "T"},
    {"210101001", "Proveedores Varios", ""},
    {"210101002", "Aceros Zárate S.A.", ""},
    {"210101003", "Papelera del Plata S.A.", ""},
    {"210101004", "Transportes Rosario S.R.L.", ""},
    {"210101005", "Servicios Informáticos S.A.", ""},
    {"210102", "DOCUMENTOS A PAGAR", "T"},
    {"210102001", "Documentos a Pagar", ""},
    {"210102002", "Cheques Diferidos Emitidos", ""},
    {"2102", "DEUDAS BANCARIAS Y FINANC.", "T"},
    {"210201", "PRESTAMOS", "T"},
    {"210201001", "Préstamo Banco Nación", ""},
    {"210201002", "Adelantos en Cuenta Corriente", ""},
    {"210201003", "Tarjetas de Crédito a Pagar", ""},
    {"2103", "DEUDAS SOCIALES", "T"},
    {"210301", "REMUNERACIONES", "T"},
    {"210301001", "Sueldos a Pagar", ""},
    {"210301002", "S.A.C. a Pagar", ""},
    {"210301003", "Vacaciones a Pagar", ""},
    {"210302", "CARGAS SOCIALES", "T"},
    {"210302001", "Aportes y Contrib. a Pagar", ""},
    {"210302002", "Obra Social a Pagar", ""},
    {"210302003", "Sindicato a Pagar", ""},
    {"2104", "DEUDAS FISCALES", "T"},
    {"210401", "IMPUESTOS A PAGAR", "T"},
    {"210401001", "IVA Débito Fiscal", "V"},
    {"210401002", "IVA Saldo a Pagar", ""},
    {"210401003", "Imp. a las Ganancias a Pagar", ""},
    {"210401004", "Ingresos Brutos a Pagar", ""},
    {"210401005", "Retenciones a Depositar", ""},
    {"2105", "OTRAS DEUDAS", "T"},
    {"210501", "DEUDAS DIVERSAS", "T"},
    {"210501001", "Acreedores Varios", ""},
    {"210501002", "Honorarios Directores a Pagar", ""},
    {"210501003", "Dividendos a Pagar", ""},
    {"22", "PASIVO NO CORRIENTE", "T"},
    {"2201", "DEUDAS FINANCIERAS L. PLAZO", "T"},
    {"220101", "PRESTAMOS A LARGO PLAZO", "T"},
    {"220101001", "Préstamo Hipotecario", ""},
    {"2202", "PREVISIONES", "T"},
    {"220201", "PREVISIONES", "T"},
    {"220201001", "Previsión para Juicios", ""},
    {"3", "PATRIMONIO NETO", "T"},
    {"31", "CAPITAL", "T"},
    {"3101", "CAPITAL SOCIAL", "T"},
    {"310101", "CAPITAL", "T"},
    {"310101001", "Capital Suscripto", ""},
    {"310101002", "Ajuste de Capital", "1"},
    {"3102", "APORTES NO CAPITALIZADOS", "T"},
    {"310201", "APORTES", "T"},
    {"310201001", "Aportes Irrevocables", ""},
    {"32", "RESULTADOS ACUMULADOS", "T"},
    {"3201", "RESERVAS", "T"},
    {"320101", "RESERVAS", "T"},
    {"320101001", "Reserva Legal", ""},
    {"320101002", "Reserva Facultativa", ""},
    {"3202", "RESULTADOS", "T"},
    {"320201", "RESULTADOS NO ASIGNADOS", "T"},
    {"320201001", "Resultados No Asignados", ""},
    {"320201002", "Resultado del Ejercicio", ""},
    {"4", "INGRESOS", "T"},
    {"41", "INGRESOS ORDINARIOS", "T"},
    {"4101", "VENTAS", "T"},
    {"410101", "VENTAS DE MERCADERIAS", "T"},
    {"410101001", "Ventas Mercado Interno", ""},
    {"410101002", "Ventas de Exportación", ""},
    {"410101003", "Devoluciones sobre Ventas", ""},
    {"410101004", "Bonificaciones sobre Ventas", ""},
    {"410102", "SERVICIOS", "T"},
    {"410102001", "Ingresos por Servicios", ""},
    {"42", "OTROS INGRESOS", "T"},
    {"4201", "RESULTADOS FINANCIEROS", "T"},
    {"420101", "INTERESES Y DIF. DE CAMBIO", "T"},
    {"420101001", "Intereses Ganados", ""},
    {"420101002", "Diferencia de Cambio", ""},
    {"4202", "INGRESOS DIVERSOS", "T"},
    {"420201", "DIVERSOS", "T"},
    {"420201001", "Recupero de Gastos", ""},
    {"420201002", "Resultado Venta Bienes de Uso", ""},
    {"5", "EGRESOS", "T"},
    {"51", "COSTO DE VENTAS", "T"},
    {"5101", "COSTO DE MERCADERIAS", "T"},
    {"510101", "COSTO", "T"},
    {"510101001", "Costo de Mercaderías Vendidas", ""},
    {"510101002", "Fletes sobre Compras", ""},
    {"52", "GASTOS DE COMERCIALIZACION", "T"},
    {"5201", "GASTOS DE COMERCIALIZACION", "T"},
    {"520101", "GASTOS DE VENTAS", "T"},
    {"520101001", "Comisiones sobre Ventas", ""},
    {"520101002", "Publicidad y Propaganda", ""},
    {"520101003", "Fletes y Acarreos", ""},
    {"520101004", "Deudores Incobrables", ""},
    {"53", "GASTOS DE ADMINISTRACION", "T"},
    {"5301", "GASTOS DE PERSONAL", "T"},
    {"530101", "REMUNERACIONES", "T"},
    {"530101001", "Sueldos y Jornales", ""},
    {"530101002", "Cargas Sociales", ""},
    {"530101003", "Indemnizaciones", ""},
    {"5302", "GASTOS GENERALES", "T"},
    {"530201", "GASTOS GENERALES", "T"},
    {"530201001", "Alquileres", ""},
    {"530201002", "Energía Eléctrica", ""},
    {"530201003", "Teléfono e Internet", ""},
    {"530201004", "Papelería y Útiles", ""},
    {"530201005", "Honorarios Profesionales", ""},
    {"530201006", "Seguros", ""},
    {"530201007", "Gastos Bancarios", ""},
    {"530201008", "Amortizaciones", ""},
    {"530201009", "Gastos Varios", "B"},
    {"54", "GASTOS FINANCIEROS", "T"},
    {"5401", "GASTOS FINANCIEROS", "T"},
    {"540101", "INTERESES Y COMISIONES", "T"},
    {"540101001", "Intereses Pagados", ""},
    {"540101002", "Comisiones Bancarias", ""},
    {"55", "IMPUESTOS", "T"},
    {"5501", "IMPUESTOS", "T"},
    {"550101", "IMPUESTOS", "T"},
    {"550101001", "Impuesto a las Ganancias", ""},
    {"550101002", "Ingresos Brutos", ""},
    {"550101003", "Imp. Débitos y Créditos Banc.", ""},
};

// Names are stored exactly as written, mixed case included; MissingPieces finds Digitos_Capitulo
// through UPPER(NOMBRE). The six widths 1+1+2+2+3+2 add up to 11, the length of the longest codes
// in Chart.
const char* const Parameters[][2] = {
    {"NOMBRE", "DEMO S.A."},
    {"PERIODO", CurrentPeriod},
    {"ESCRIBE_SOLO_MAYUSCULAS", "SI"},
    {"Digitos_Capitulo", "1"},
    {"Digitos_SubCapitulo", "1"},
    {"Digitos_Rubro", "2"},
    {"Digitos_SubRubro", "2"},
    {"Digitos_Cuenta", "3"},
    {"Digitos_SubCuenta", "2"},
    {"USADIGITOVERIFICADOR", "SI"},
    {"USACCOSTO", "SI"},
    {"USA BIENES DE USO", "SI"},
    {"Nombre_Indice1", "I.P.C."},
    {"Nombre_Indice2", "I.P.I.M."},
    {"Nombre_Indice3", "C.E.R."},
    {"Nombre_Indice4", "U.V.A."},
    {"CUENTASALFANUMERICAS", "NO"},
    {"Rubro_Imputable", "NO"},
    {"USADATOSADIC", "SI"},
};

struct Range {
    // From and to bound the codes whose accounts take this range's view and due-date flag,
    // compared as text while ignoring case. The "ZZZ" suffix puts the upper bound after every
    // digit code with that prefix: "110301005" and "1103ZZZ" first differ at '0' versus 'Z', and
    // '0' sorts lower.
    const char* from;
    const char* to;
    const char* description;
    const char* view; // "" when the range names no view
    // Holds 1 or 0. It is written to the range row and copied into PideVencimiento of each account
    // the range covers.
    int asksDueDate;
};

// The three ranges do not overlap, so the first-match order in coveringRange never has to choose
// between them. The Personal range names no view, which viewType turns into "NN".
const Range Ranges[] = {
    {"1103", "1103ZZZ", "Deudores por Ventas", "CLIENTES", 1},
    {"2101", "2101ZZZ", "Proveedores", "PROVEEDORES", 1},
    {"110402", "110402ZZZ", "Personal", "", 0},
};

struct ViewField {
    const char* view;
    // The two-letter code written as TipoVista on accounts that lie inside a range naming this
    // view.
    const char* type;
    const char* field;
};

// A view may have several fields, but viewType returns the type of its first row, so all rows of
// one view carry the same type. Every row also goes to TA_VISTAS through loadLookups.
const ViewField ViewFields[] = {
    {"CLIENTES", "CL", "Condición de Compra Venta"},
    {"CLIENTES", "CL", "Limite de Crédito"},
    {"CLIENTES", "CL", "Categoría"},
    {"PROVEEDORES", "PR", "Condición de Compra Venta"},
    {"PROVEEDORES", "PR", "Categoría"},
};

// Codes are two-digit text with leading zeros; the PROVINCIA values in loadExtraData refer to
// them.
const char* const Provinces[][2] = {
    {"00", "Ciudad Autónoma de Buenos Aires"},
    {"01", "Buenos Aires"},
    {"02", "Catamarca"},
    {"03", "Córdoba"},
    {"04", "Corrientes"},
    {"05", "Entre Ríos"},
    {"06", "Jujuy"},
    {"07", "Mendoza"},
    {"08", "La Rioja"},
    {"09", "Salta"},
    {"10", "San Juan"},
    {"11", "San Luis"},
    {"12", "Santa Fe"},
    {"13", "Santiago del Estero"},
    {"14", "Tucumán"},
    {"16", "Chaco"},
    {"17", "Chubut"},
    {"18", "Formosa"},
    {"19", "Misiones"},
    {"20", "Neuquén"},
    {"21", "La Pampa"},
    {"22", "Río Negro"},
    {"23", "Santa Cruz"},
    {"24", "Tierra del Fuego"},
};

// The PAIS values in loadExtraData refer to these codes.
const char* const Countries[][2] = {
    {"AR", "Argentina"}, {"BO", "Bolivia"},  {"BR", "Brasil"},   {"CL", "Chile"},
    {"CN", "China"},     {"DE", "Alemania"}, {"ES", "España"},   {"IT", "Italia"},
    {"MX", "México"},    {"PE", "Perú"},     {"PY", "Paraguay"}, {"US", "Estados Unidos"},
    {"UY", "Uruguay"},
};

// Loaded into TA_TIPODOCUMENTO; the DOCUMENTO_TIPO values in loadExtraData refer to these codes.
const char* const DocumentTypes[][2] = {
    {"80", "C.U.I.T."}, {"86", "C.U.I.L."},  {"87", "C.D.I."}, {"89", "L.E."},
    {"90", "L.C."},     {"94", "Pasaporte"}, {"96", "D.N.I."}, {"99", "Sin identificar"},
};

// Loaded into TA_CONDIVA; the IVA values in loadExtraData refer to these codes.
const char* const VatConditions[][2] = {
    {"CF", "Consumidor Final"}, {"EX", "Exento"},         {"MT", "Responsable Monotributo"},
    {"NC", "No Categorizado"},  {"NR", "No Responsable"}, {"RI", "Responsable Inscripto"},
};

struct Category {
    const char* id;
    const char* name;
    // Holds 1 or 0 and is written to ACTIVA; only OLD is inactive.
    int active;
};

const Category Categories[] = {
    {"MAY", "Mayorista", 1},         {"MIN", "Minorista", 1},    {"DIST", "Distribuidor", 1},
    {"GOB", "Organismo Público", 1}, {"EXT", "Del Exterior", 1}, {"OLD", "Categoría Anterior", 0},
};

struct SaleCondition {
    const char* id;
    const char* name;
    // Written to DIAS; the 120D row is the only inactive one.
    int days;
    int active;
};

const SaleCondition SaleConditions[] = {
    {"CONT", "Contado", 0, 1},
    {"CC", "Cuenta Corriente", 30, 1},
    {"30D", "30 días fecha factura", 30, 1},
    {"60D", "60 días fecha factura", 60, 1},
    {"90D", "90 días fecha factura", 90, 1},
    {"ANT", "Pago Anticipado", 0, 1},
    {"120D", "120 días (sin uso)", 120, 0},
};

// Codes written to TA_CCOSTO and named by Distributions; FINZ, LOGI and SIST receive no shares.
const char* const CostCentres[][2] = {
    {"ADMN", "Administración"}, {"COMR", "Comercialización"}, {"PROD", "Producción"},
    {"FINZ", "Finanzas"},       {"LOGI", "Logística"},        {"SIST", "Sistemas"},
};

struct Share {
    const char* account;
    const char* centre;
    // The account's share of its amounts, out of 100.
    double percent;
};

// Each account's shares add up to 100: 530101001 splits 50/30/20, 530201001 splits 60/40,
// 530201002 splits 70/30, and 520101002 takes 100. So the cost-centre rows that loadJournal
// derives add back to the line amount.
const Share Distributions[] = {
    {"530101001", "ADMN", 50}, {"530101001", "PROD", 30}, {"530101001", "COMR", 20},
    {"530201001", "ADMN", 60}, {"530201001", "COMR", 40}, {"520101002", "COMR", 100},
    {"530201002", "PROD", 70}, {"530201002", "ADMN", 30},
};

struct Line {
    const char* account;
    double amount; // debit positive, credit negative
};

struct Entry {
    // Unique within its period: the earlier period uses 101 to 103 and the current one 1 to 8.
    int number;
    QDate date;
    const char* period;
    const char* memo;
    // Only the first entry of the current period is marked as opening, which writes
    // ES_SALDO_APERTURA 1 on each of its lines.
    bool opening;
    std::vector<Line> lines;
};

// Returns a new vector on each call, and loadJournal calls it once. Every entry balances: entry 2
// debits 121000 against credits of 100000 plus 21000, and the opening entry's debits and credits
// both total 8980000. The opening line for 110201002 carries 0 and is still inserted.
std::vector<Entry> journal() {
    return {
        {101,
         {2025, 6, 30},
         "2025",
         "Previsión para incobrables",
         false,
         {{"520101004", 45000}, {"110303001", -45000}}},
        {102,
         {2025, 11, 15},
         "2025",
         "Factura A 0001-00000098",
         false,
         {{"110301003", 60500}, {"410101001", -50000}, {"210401001", -10500}}},
        {103,
         {2025, 12, 20},
         "2025",
         "Comisiones bancarias diciembre",
         false,
         {{"540101002", 3500}, {"11010200101", -3500}}},
        {1,
         {2026, 1, 1},
         CurrentPeriod,
         "Asiento de apertura",
         true,
         {{"110101001", 150000},
          {"11010200101", 2350000},
          {"110201001", 500000},
          {"110201002", 0},
          {"110301002", 480000},
          {"110501001", 1200000},
          {"120202001", 3500000},
          {"120202002", -700000},
          {"120203001", 800000},
          {"120203002", -160000},
          {"210101002", -620000},
          {"310101001", -5000000},
          {"320201001", -2500000}}},
        {2,
         {2026, 1, 10},
         CurrentPeriod,
         "Factura A 0001-00000123",
         false,
         {{"110301002", 121000}, {"410101001", -100000}, {"210401001", -21000}}},
        {3,
         {2026, 1, 15},
         CurrentPeriod,
         "Compra de mercaderías",
         false,
         {{"110501001", 200000}, {"110401001", 42000}, {"210101002", -242000}}},
        {4,
         {2026, 1, 31},
         CurrentPeriod,
         "Sueldos de enero",
         false,
         {{"530101001", 900000},
          {"530101002", 250000},
          {"210301001", -900000},
          {"210302001", -250000}}},
        {5,
         {2026, 2, 1},
         CurrentPeriod,
         "Alquiler de febrero",
         false,
         {{"530201001", 300000}, {"11010200101", -300000}}},
        {6,
         {2026, 2, 5},
         CurrentPeriod,
         "Cobranza Supermercados del Sur",
         false,
         {{"110101001", 121000}, {"110301002", -121000}}},
        {7,
         {2026, 2, 10},
         CurrentPeriod,
         "Campaña publicitaria",
         false,
         {{"520101002", 80000}, {"110401001", 16800}, {"11010200101", -96800}}},
        {8,
         {2026, 2, 20},
         CurrentPeriod,
         "Pago a Aceros Zárate",
         false,
         {{"210101002", 242000}, {"11010200101", -242000}}},
    };
}

struct CashDetail {
    const char* code;
    const char* name;
    const char* account;
};

// Written to the table that dialect().name gives for MA_CASH-DETALLE; each account is a code from
// Chart.
const CashDetail CashFlow[] = {
    {"A01", "Cobranzas a clientes", "110101001"},
    {"A02", "Depósitos bancarios", "11010200101"},
    {"B01", "Valores a depositar", "110103002"},
};

// Decodes as UTF-8, so accented literals such as "Córdoba" keep their characters.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Codes and bounds compare as text without regard to case.
const Range* coveringRange(const QString& code) {
    // Returns the first range whose bounds contain code, or nullptr when none does. "110301002"
    // lies between "1103" and "1103ZZZ", and so does the title "1103", being equal to the lower
    // bound. "11" sorts before "1103" and gets no range.
    for (const Range& range : Ranges)
        if (code.compare(text(range.from), Qt::CaseInsensitive) >= 0 &&
            code.compare(text(range.to), Qt::CaseInsensitive) <= 0)
            return &range;
    return nullptr;
}

// There are three outcomes. No range gives an empty string, and a range with an empty view gives
// "NN". Otherwise the first ViewFields row of that view supplies the type, so "210101002" gets
// "PR". A view with no ViewFields row yields a null QString.
QString viewType(const Range* range) {
    if (!range)
        return QStringLiteral("");
    if (*range->view == '\0')
        return QStringLiteral("NN");
    for (const ViewField& field : ViewFields)
        if (qstrcmp(field.view, range->view) == 0)
            return text(field.type);
    return {};
}

// sql must take exactly two placeholders. Each row binds its two texts in order, so this routine
// serves both the CODIGO/DESCRIPCION tables and the NOMBRE/VALOR columns of TA_PARAMETROS.
void insertPairs(Connection& db, const QString& sql, const char* const (*rows)[2], size_t count) {
    for (size_t i = 0; i < count; ++i)
        db.execute(sql, {text(rows[i][0]), text(rows[i][1])});
}

// N is deduced from the array's type, so the row count cannot drift from the table.
template <size_t N>
void insertPairs(Connection& db, const QString& table, const char* const (&rows)[N][2]) {
    insertPairs(db, QStringLiteral("INSERT INTO %1 (CODIGO, DESCRIPCION) VALUES (?, ?)").arg(table),
                rows, N);
}

void loadAccounts(Connection& db, const QDateTime& stamp) {
    const QString sql = QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, INDICE, BLOQUEO, "
        "LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, Bienes, Dada_De_Baja, TipoVista, PideVencimiento, "
        "fechahora_grabacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // For "120201002" with flags "U2" the row gets TITULO 0, a dv from CodeCheckDigit, AJUSTE 1,
    // INDICE 2 and Bienes 1; it has no range, so TipoVista is "" and PideVencimiento is 0. For
    // "110301002" with no flags, AJUSTE and INDICE are 0, while the Deudores range gives TipoVista
    // "CL" and PideVencimiento 1.
    for (const Account& account : Chart) {
        const QString code = text(account.code);
        const QString flags = text(account.flags);
        const bool title = flags.contains(u'T');
        int index = 0;
        // The last digit in flags wins; no Chart row holds more than one.
        for (QChar ch : flags)
            if (ch >= u'1' && ch <= u'4')
                index = ch.unicode() - u'0';
        const Range* range = coveringRange(code);
        db.execute(sql, {code, text(account.name), title ? 1 : 0, title ? 0 : CodeCheckDigit(code),
                         index > 0 ? 1 : 0, index, flags.contains(u'B') ? 1 : 0,
                         flags.contains(u'C') ? 1 : 0, flags.contains(u'V') ? 1 : 0,
                         flags.contains(u'U') ? 1 : 0, flags.contains(u'X') ? 1 : 0,
                         viewType(range), range ? range->asksDueDate : 0, stamp});
    }
    // The manual texts go in by UPDATE after all accounts are inserted. An UPDATE whose CODIGO
    // matches no row changes nothing and raises no error, so these codes must stay in Chart.
    const QString manual =
        QStringLiteral("UPDATE MA_CUENTAS SET Manual = ?, Manual_Haber = ? WHERE CODIGO = ?");
    db.execute(manual, {text("Por los ingresos de efectivo: cobranzas, ventas al contado y "
                             "reposiciones del fondo fijo."),
                        text("Por los pagos en efectivo y los depósitos en bancos."),
                        QStringLiteral("110101001")});
    db.execute(manual, {text("Por las facturas de venta a crédito y las notas de débito."),
                        text("Por las cobranzas, las notas de crédito y los descuentos "
                             "concedidos."),
                        QStringLiteral("110301002")});
    db.execute(manual, {text("Por el I.V.A. facturado por los proveedores."),
                        text("Por la compensación con el débito fiscal al cierre del mes."),
                        QStringLiteral("110401001")});
}

// Adds contact data for three accounts that lie inside a range: two under 1103 and one under 2101.
// Each of their codes for province, country, document type, VAT condition, sale condition and
// category matches a row written by loadLookups, for example PROVINCIA "03" and IDCOND_Cpra_Vta
// "30D".
void loadExtraData(Connection& db, const QDateTime& stamp) {
    const QString sql = QStringLiteral(
        "INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, CALLE, NUMERO, PISO, DEPARTAMENTO, "
        "CPOSTAL, LOCALIDAD, PROVINCIA, PAIS, TELEFONO, DOCUMENTO_TIPO, NUMERO_DOCUMENTO, IVA, "
        "OBSERVACIONES, FAX, MAIL, IDCOND_Cpra_Vta, LIMITE_CREDITO, IDCATEGORIA, "
        "fechahora_grabacion, P_RUBRO, P_DIAS_ENTREGA) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A null QVariant, passed for the columns left blank in a row.
    const QVariant none;
    db.execute(sql, {QStringLiteral("110301002"),
                     text("Marta Giménez"),
                     text("Av. Colón"),
                     QStringLiteral("1450"),
                     QStringLiteral("3"),
                     QStringLiteral("B"),
                     QStringLiteral("X5000"),
                     text("Córdoba"),
                     QStringLiteral("03"),
                     QStringLiteral("AR"),
                     QStringLiteral("0351-4223344"),
                     QStringLiteral("80"),
                     QStringLiteral("30-71234567-4"),
                     QStringLiteral("RI"),
                     text("Entregas de lunes a viernes"),
                     QStringLiteral("0351-4223345"),
                     QStringLiteral("compras@surmercados.com.ar"),
                     QStringLiteral("30D"),
                     1500000.0,
                     QStringLiteral("MAY"),
                     stamp,
                     text("Supermercados"),
                     2});
    db.execute(sql, {QStringLiteral("110301003"),
                     text("Raúl Sosa"),
                     text("Belgrano"),
                     QStringLiteral("820"),
                     none,
                     none,
                     QStringLiteral("T4000"),
                     text("San Miguel de Tucumán"),
                     QStringLiteral("14"),
                     QStringLiteral("AR"),
                     QStringLiteral("0381-4301122"),
                     QStringLiteral("80"),
                     QStringLiteral("30-70987654-1"),
                     QStringLiteral("RI"),
                     none,
                     none,
                     QStringLiteral("ventas@distnorte.com.ar"),
                     QStringLiteral("CC"),
                     400000.0,
                     QStringLiteral("DIST"),
                     stamp,
                     text("Distribución"),
                     5});
    db.execute(sql, {QStringLiteral("210101002"),
                     text("Ing. Pablo Ferrari"),
                     text("Ruta Nacional 9 Km 95"),
                     QStringLiteral("S/N"),
                     none,
                     none,
                     QStringLiteral("B2800"),
                     text("Zárate"),
                     QStringLiteral("01"),
                     QStringLiteral("AR"),
                     QStringLiteral("03487-421000"),
                     QStringLiteral("80"),
                     QStringLiteral("30-50011223-9"),
                     QStringLiteral("RI"),
                     none,
                     none,
                     QStringLiteral("ventas@aceroszarate.com.ar"),
                     QStringLiteral("60D"),
                     none,
                     QStringLiteral("MAY"),
                     stamp,
                     text("Siderurgia"),
                     10});
}

void loadJournal(Connection& db, const QDateTime& stamp) {
    // Groups Distributions by account; the pointers stay valid because the array is static.
    QHash<QString, std::vector<const Share*>> shares;
    for (const Share& share : Distributions)
        shares[text(share.account)].push_back(&share);
    const QString line = QStringLiteral(
        "INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, CUENTA, CONCEPTO, Importe, "
        "ES_SALDO_APERTURA, fechahora_grabacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString centreLine =
        QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (NUMERO, PERIODO, CUENTA, CCOSTO, Importe) "
                       "VALUES (?, ?, ?, ?, ?)");
    for (const Entry& entry : journal()) {
        // RENGLON restarts at 1 in each entry and counts its lines in order.
        int row = 0;
        for (const Line& l : entry.lines) {
            const QString account = text(l.account);
            db.execute(line, {entry.number, ++row, entry.date, text(entry.period), account,
                              text(entry.memo), l.amount, entry.opening ? 1 : 0, stamp});
            // For an account with shares, each share adds one MV_ASIENTOSCCOSTO row of amount ×
            // percent / 100; other accounts get an empty vector from value(). So entry 4's 900000
            // on 530101001 gives ADMN 450000, PROD 270000 and COMR 180000.
            for (const Share* share : shares.value(account))
                db.execute(centreLine, {entry.number, text(entry.period), account,
                                        text(share->centre), l.amount * share->percent / 100.0});
        }
    }
}

// The demo company's parameters with another name and other level widths.
void loadParameters(Connection& db, const QString& name, const std::array<qint16, 6>& widths) {
    const QString parameter =
        QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)");
    const char* const levels[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                                  "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};
    // Every Parameters row is written. NOMBRE takes name, and each Digitos_* row takes the width
    // at its position in levels, matched with exact case. Widths {2,2,2,2,4,2} thus give
    // Digitos_Capitulo "2" and Digitos_Cuenta "4", while PERIODO and the other rows keep the demo
    // values.
    for (const auto& p : Parameters) {
        QString value = text(p[1]);
        if (qstrcmp(p[0], "NOMBRE") == 0)
            value = name;
        for (size_t k = 0; k < 6; ++k)
            if (qstrcmp(p[0], levels[k]) == 0)
                value = QString::number(widths[k]);
        db.execute(parameter, {text(p[0]), value});
    }
}

// The look-up tables every company starts with: none of their rows names an account.
void loadLookups(Connection& db) {
    insertPairs(db, QStringLiteral("TA_ESTADOS"), Provinces);
    insertPairs(db, QStringLiteral("TA_PAISES"), Countries);
    insertPairs(db, QStringLiteral("TA_TIPODOCUMENTO"), DocumentTypes);
    insertPairs(db, QStringLiteral("TA_CONDIVA"), VatConditions);
    insertPairs(db, QStringLiteral("TA_CCOSTO"), CostCentres);
    // Categories and sale conditions carry extra integer columns, so they are written here rather
    // than through insertPairs.
    for (const Category& c : Categories)
        db.execute(
            QStringLiteral(
                "INSERT INTO TA_CATEGORIA (IDCATEGORIA, DESCRIPCION, ACTIVA) VALUES (?, ?, ?)"),
            {text(c.id), text(c.name), c.active});
    for (const SaleCondition& c : SaleConditions)
        db.execute(QStringLiteral("INSERT INTO TA_CONDCPRAVTA (IDCOND_CPRA_VTA, DESCRIPCION, DIAS, "
                                  "ACTIVA) VALUES (?, ?, ?, ?)"),
                   {text(c.id), text(c.name), c.days, c.active});
    for (const ViewField& f : ViewFields)
        db.execute(
            QStringLiteral("INSERT INTO TA_VISTAS (NOMBRE, TipoVista, Campo) VALUES (?, ?, ?)"),
            {text(f.view), text(f.type), text(f.field)});
}

} // namespace

namespace DbAdmin {

void LoadCompany(Connection& db, const QString& name, const std::array<qint16, 6>& widths) {
    // One transaction covers both loaders, which write parameters and look-ups but no account,
    // range, subledger or journal row.
    Transaction transaction(db);
    loadParameters(db, name, widths);
    loadLookups(db);
    transaction.commit();
}

void LoadDemo(Connection& db) {
    // A fixed stamp, not the current time, so every row of every load carries the same recorded
    // time.
    const QDateTime stamp(QDate(2025, 12, 1), QTime(9, 0));
    Transaction transaction(db);

    const QString parameter =
        QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)");
    // Parameters go in unchanged through the two-column insertPairs, so the demo keeps its own
    // name and widths.
    insertPairs(db, parameter, Parameters, std::size(Parameters));
    loadLookups(db);

    // Hyphenated column names are not written into the SQL as they stand; dialect().name gives the
    // text used for them, here and for MA_CASH-DETALLE below.
    const QString from = db.dialect().name(QStringLiteral("CUENTA-DESDE"));
    const QString to = db.dialect().name(QStringLiteral("CUENTA-HASTA"));
    for (const Range& r : Ranges)
        db.execute(QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (%1, %2, Descripcion, Vista, "
                                  "PideVencimiento) VALUES (?, ?, ?, ?, ?)")
                       .arg(from, to),
                   {text(r.from), text(r.to), text(r.description), text(r.view), r.asksDueDate});
    const QString subledger =
        QStringLiteral("INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION, CUENTA, %1, %2) "
                       "VALUES (?, ?, ?, ?, ?)")
            .arg(from, to);
    // CLI bounds the accounts 110301001 to 110301999 under 110301, while PRO leaves both bounds
    // empty.
    db.execute(subledger, {QStringLiteral("CLI"), QStringLiteral("Subdiario de Clientes"),
                           QStringLiteral("110301"), QStringLiteral("110301001"),
                           QStringLiteral("110301999")});
    db.execute(subledger, {QStringLiteral("PRO"), QStringLiteral("Subdiario de Proveedores"),
                           QStringLiteral("210101"), QStringLiteral(""), QStringLiteral("")});

    // Accounts come after the ranges, and the extra data, shares and journal come after the
    // accounts, because those rows name the account codes written here.
    loadAccounts(db, stamp);
    loadExtraData(db, stamp);
    // The same Distributions feed MA_CUENTASCCOSTO here and the cost-centre split in loadJournal,
    // so the stored percentages and the journal splits agree.
    for (const Share& s : Distributions)
        db.execute(QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, "
                                  "FECHAHORA_MODIFICACION) VALUES (?, ?, ?, ?)"),
                   {text(s.account), text(s.centre), s.percent, stamp});
    loadJournal(db, stamp);
    // Each cash-flow detail names an account already inserted by loadAccounts.
    for (const CashDetail& c : CashFlow)
        db.execute(QStringLiteral("INSERT INTO %1 (Codigo, nombre, CUENTA) VALUES (?, ?, ?)")
                       .arg(db.dialect().name(QStringLiteral("MA_CASH-DETALLE"))),
                   {text(c.code), text(c.name), text(c.account)});

    // Reached only when every insert above succeeded; any throw skips it.
    transaction.commit();
}

} // namespace DbAdmin
