/*
 * Checks CamposConsulta, which fills three out-strings from a source name: the description, key
 * and secondary column names that a lookup uses. rules_data gives one row per name, tagged by that
 * name, with a flag for whether a rule must match. rules seeds the three strings with a sentinel
 * and makes the call. It then compares the strings with the expected names, or with the unchanged
 * sentinel when no rule should match.
 */
#include "camposconsulta.h"

#include <QTest>

// Each row: the source name and the three columns it must answer, in the
// order description, key, second. Names no rule knows keep the caller's texts.
class TestCamposConsulta : public QObject {
    Q_OBJECT

private slots:
    void rules_data() {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("secundario");
        // Tags each row with its own table name, so a failure report names the source that gave
        // the wrong columns.
        auto row = [](const char* tabla, const char* d, const char* c, const char* s) {
            QTest::newRow(tabla) << QString(tabla) << true << QString(d) << QString(c)
                                 << QString(s);
        };
        // The empty expected texts here are never compared: rules checks unmatched rows against
        // its sentinel instead.
        auto none = [](const char* tabla) {
            QTest::newRow(tabla) << QString(tabla) << false << QString() << QString() << QString();
        };

        // The program's own sources.
        row("MA_CUENTAS", "Descripcion", "Codigo", "Descripcion");
        row("TA_CCOSTO", "DESCRIPCION", "CODIGO", "DESCRIPCION");
        row("TA_CONDIVA", "DESCRIPCION", "CODIGO", "DESCRIPCION");
        row("V_TA_CATEGORIA", "DESCRIPCION", "IDCATEGORIA", "");
        row("V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", "");

        // The view that answers its own name, as passed.
        row("V_TA_Cpte", "Descripcion", "V_TA_Cpte", "");
        // Lower case still matches, and the expected key echoes the caller's spelling rather than
        // a fixed text.
        row("v_ta_cpte", "Descripcion", "v_ta_cpte", "");

        // Views: built key, final S dropped, two fixed keys.
        row("V_TA_Bancos", "DESCRIPCION", "IDBanco", "");
        row("V_TA_MotivoVta", "DESCRIPCION", "IDMotivoVta", "");
        row("V_TA_Tecnicos", "NOMBRE", "IDTecnico", "");
        row("V_TA_Tareas", "DESCRIPCION", "IDTarea", "");
        row("V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", "");
        row("V_TA_ORIGEN", "DESCRIPCION", "IDORIGEN", "");
        // The built key keeps the casing of the name as passed, so rubros becomes IDrubro.
        row("v_ta_rubros", "DESCRIPCION", "IDrubro", "");
        row("V_TA_Cpra_Vta", "DESCRIPCION", "IDCOND_CPRA_VTA", "");
        row("V_TA_MotivoCpra", "DESCRIPCION", "IDMotivoCpra", "");
        row("V_TA_Deposito", "DESCRIPCION", "IDDeposito", "");
        row("V_TA_Unidad", "DESCRIPCION", "IDUnidad", "");
        row("V_TA_Rubros", "DESCRIPCION", "IDRubro", "");
        row("V_TA_MotivoStock", "DESCRIPCION", "IDMotivoStock", "");
        row("V_TA_DESTINO", "DESCRIPCION", "IDDESTINO", "");

        // Personnel.
        row("P_TA_CONOCIMIENTOS", "Descripcion", "IDCONOCIMIENTO", "");
        row("P_TA_Grupos", "Descripcion", "IDGrupo", "");
        // Here the final S stays: IDAreas, not IDArea.
        row("P_TA_Areas", "Descripcion", "IDAreas", "");
        row("P_TA_TITULOs", "Descripcion", "IDTITULO", "");
        row("P_MA_Empresas", "NombreEmpresa", "IDEmpresa", "");
        row("P_TA_EstadoCivil", "Descripcion", "IDEstadoCivil", "");
        row("P_TA_NIVELESTUDIO", "Descripcion", "IDNIVELESTUDIO", "");
        row("P_TA_Categorizacion", "Descripcion", "IDCategorizacion", "");
        row("P_TA_CentroMedico", "Descripcion", "IDCentroMedico", "");
        row("P_TA_FormasDePago", "Descripcion", "IDFormasDePago", "");
        row("P_TA_ZONARESIDENCIA", "Descripcion", "IDZONARESIDENCIA", "");
        row("P_TA_ObraSocial", "Descripcion", "IDObraSocial", "");
        row("P_TA_MotivoEgreso", "Descripcion", "IDMotivoEgreso", "");
        row("P_TA_EstadoBusqueda", "Descripcion", "IDEstadoBusqueda", "");
        row("P_TA_IDIOMAS", "Descripcion", "IDIDIOMA", "");
        row("P_TA_ESTADOPOSTULANTE", "Descripcion", "IDESTADOPOSTULANTE", "");
        row("P_TA_Parentesco", "Descripcion", "IDParentesco", "");
        row("P_SINDICATOS", "Descripcion", "IdSindicato", "");
        row("P_TA_Funciones", "DESCRIPCION", "IDFunciones", "");
        row("P_MA_Clientes", "RAZON_SOCIAL", "IDCLIENTE", "");

        // Stock tables.
        row("TA_Categoria", "DESCRIPCION", "IDCategoria", "");
        row("TA_Rubros", "DESCRIPCION", "IDRubro", "");
        row("TA_TipoArticulo", "DESCRIPCION", "IDTIPO", "");
        row("TA_Deposito", "DESCRIPCION", "IDDeposito", "");
        row("TA_MotivoStock", "DESCRIPCION", "IDMotivoStock", "");
        // Unlike the view V_TA_CPRA_VTA, the table expects the generic CODIGO key with DESCRIPCION
        // as secondary.
        row("TA_CPRA_VTA", "DESCRIPCION", "CODIGO", "DESCRIPCION");

        row("TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION");
        row("V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION");
        row("MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION");

        // Fixed masters, ahead of the prefix rules.
        row("MA_MODELOS", "NOMBRE", "NOMBRE", "NOMBRE");
        row("MA_CHOFERES", "APELLIDO", "CODIGO", "NOMBRES");
        row("MA_DESTINATARIOS", "NOMBRE", "CODIGO", "NOMBRE");
        row("MA_VEHICULOS", "PATENTE", "PATENTE", "MODELO");
        row("MV_EJERCICIOS", "DESCRIPCION", "PERIODO", "DESCRIPCION");
        row("TA_USUARIOS", "NOMBRE", "NOMBRE", "");

        // Prefix rules: only the first six characters decide.
        row("MA_PROVEEDORES", "Razon_Social", "Codigo", "Razon_Social");
        row("ma_vendedores", "Razon_Social", "Codigo", "Razon_Social");
        row("MA_AGENTES", "Razon_Social", "Codigo", "Razon_Social");
        // Only MA_CLI is read, so any name that starts that way, such as MA_CLIENTES_X, expects
        // Codigo_sucursal as secondary.
        row("MA_CLIENTES_X", "Razon_Social", "Codigo", "Codigo_sucursal");
        row("MA_BANCOS", "Descripcion", "Codigo", "Descripcion");
        // Three characters are enough for the generic MA_ rule.
        row("MA_", "Descripcion", "Codigo", "Descripcion");
        // The bracket counts among the six characters: [MA_CA decides here, while [MA_OT below
        // matches nothing.
        row("[MA_CASH-DETALLE]", "nombre", "Codigo", "nombre");
        row("MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO");

        // Names that set nothing.
        none("MV_ASIENTOS");
        none("[MA_OTRA]");
        none("V_TA_Otra");
        none("P_TA_Otra");
        // Names shorter than every prefix, the empty one included, must leave the strings
        // untouched.
        none("T");
        none("");
        // The name is not trimmed: a leading blank shifts the prefix, so nothing matches.
        none(" MA_CUENTAS");
    }

    void rules() {
        QFETCH(QString, tabla);
        QFETCH(bool, matches);
        QFETCH(QString, descripcion);
        QFETCH(QString, codigo);
        QFETCH(QString, secundario);

        // No rule returns this sentinel, so an unmatched name that cleared or rewrote any string
        // fails the compare.
        const QString kept = QStringLiteral("(sin cambio)");
        QString d = kept, c = kept, s = kept;
        // The call writes its results through d, c and s, which all start as the sentinel.
        CamposConsulta(tabla, d, c, s);
        if (matches) {
            QCOMPARE(d, descripcion);
            QCOMPARE(c, codigo);
            QCOMPARE(s, secundario);
        } else {
            QCOMPARE(d, kept);
            QCOMPARE(c, kept);
            QCOMPARE(s, kept);
        }
    }
};

// Runs without a GUI application object, because no widget is created.
QTEST_GUILESS_MAIN(TestCamposConsulta)
#include "test_camposconsulta.moc"
