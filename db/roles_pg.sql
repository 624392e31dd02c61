-- Database rights of a kt410 database on PostgreSQL, table by table.
--
-- Two group roles (no login of their own; people log in as themselves and are
-- made members):
--   kt410_operador       the operators of kt410 and kt410r: they read and
--                        write the chart and its companion tables, only add
--                        to and read the history, only read the journal and
--                        look-up tables, and change no table's structure.
--   kt410_administrador  the administrators who run kt410-admin: they own the
--                        tables (upgrade alters them, import writes the chart).
--
-- Run it once per database, after kt410-admin create (and again after
-- kt410-admin upgrade), as the database's owner or a superuser:
--   psql -h SERVIDOR -d BASE -f roles_pg.sql
-- and then make each person a member:
--   GRANT kt410_operador TO ana;
--   GRANT kt410_administrador TO pedro;
-- A person with read rights only (an auditor) is granted SELECT alone: kt410
-- shows such a user the chart and refuses every save with a plain message.
--
-- Each statement ends at the end of a line (kt410 reads this file too).

DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kt410_operador') THEN CREATE ROLE kt410_operador NOLOGIN; END IF; END $$;
DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kt410_administrador') THEN CREATE ROLE kt410_administrador NOLOGIN; END IF; END $$;

-- Nobody else creates objects in the database's schema, nor reads its tables.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO kt410_operador, kt410_administrador;
GRANT CREATE ON SCHEMA public TO kt410_administrador;

-- The administrators own every table and view of kt410.
DO $$ BEGIN IF NOT pg_has_role(current_user, 'kt410_administrador', 'MEMBER') THEN EXECUTE 'GRANT kt410_administrador TO ' || quote_ident(current_user); END IF; END $$;
ALTER TABLE TA_PARAMETROS OWNER TO kt410_administrador;
ALTER TABLE MA_CUENTAS OWNER TO kt410_administrador;
ALTER TABLE TA_ESTADOS OWNER TO kt410_administrador;
ALTER TABLE TA_PAISES OWNER TO kt410_administrador;
ALTER TABLE TA_TIPODOCUMENTO OWNER TO kt410_administrador;
ALTER TABLE TA_CONDIVA OWNER TO kt410_administrador;
ALTER TABLE TA_CATEGORIA OWNER TO kt410_administrador;
ALTER TABLE TA_CONDCPRAVTA OWNER TO kt410_administrador;
ALTER VIEW V_TA_CATEGORIA OWNER TO kt410_administrador;
ALTER VIEW V_TA_CPRA_VTA OWNER TO kt410_administrador;
ALTER TABLE MA_CUENTASADIC OWNER TO kt410_administrador;
ALTER TABLE TA_CCOSTO OWNER TO kt410_administrador;
ALTER TABLE MA_CUENTASCCOSTO OWNER TO kt410_administrador;
ALTER TABLE MV_ASIENTOS OWNER TO kt410_administrador;
ALTER TABLE MV_ASIENTOSCCOSTO OWNER TO kt410_administrador;
ALTER TABLE "MA_CASH-DETALLE" OWNER TO kt410_administrador;
ALTER TABLE MA_SUBDIARIOS OWNER TO kt410_administrador;
ALTER TABLE TA_RANGOS_DATOS_ADIC OWNER TO kt410_administrador;
ALTER TABLE TA_VISTAS OWNER TO kt410_administrador;
ALTER TABLE MA_CUENTAS_HISTORIAL OWNER TO kt410_administrador;

-- The chart and its companion tables: read and written by the screens.
GRANT SELECT, INSERT, UPDATE, DELETE ON MA_CUENTAS TO kt410_operador;
GRANT SELECT, INSERT, UPDATE, DELETE ON MA_CUENTASADIC TO kt410_operador;
GRANT SELECT, INSERT, UPDATE, DELETE ON MA_CUENTASCCOSTO TO kt410_operador;
GRANT SELECT, INSERT, UPDATE, DELETE ON MA_SUBDIARIOS TO kt410_operador;

-- The history of changes: every save adds to it; nobody changes it.
GRANT SELECT, INSERT ON MA_CUENTAS_HISTORIAL TO kt410_operador;

-- The journal, kept by the suite's other programs: read only.
GRANT SELECT ON MV_ASIENTOS TO kt410_operador;
GRANT SELECT ON MV_ASIENTOSCCOSTO TO kt410_operador;

-- The cash-flow detail, kept by the suite's cash-flow program: read, and an
-- account deleted in the chart takes its detail lines with it.
GRANT SELECT, DELETE ON "MA_CASH-DETALLE" TO kt410_operador;

-- Parameters, look-up tables and the additional data's ranges and views: read only.
GRANT SELECT ON TA_PARAMETROS TO kt410_operador;
GRANT SELECT ON TA_ESTADOS TO kt410_operador;
GRANT SELECT ON TA_PAISES TO kt410_operador;
GRANT SELECT ON TA_TIPODOCUMENTO TO kt410_operador;
GRANT SELECT ON TA_CONDIVA TO kt410_operador;
GRANT SELECT ON TA_CATEGORIA TO kt410_operador;
GRANT SELECT ON TA_CONDCPRAVTA TO kt410_operador;
GRANT SELECT ON V_TA_CATEGORIA TO kt410_operador;
GRANT SELECT ON V_TA_CPRA_VTA TO kt410_operador;
GRANT SELECT ON TA_CCOSTO TO kt410_operador;
GRANT SELECT ON TA_RANGOS_DATOS_ADIC TO kt410_operador;
GRANT SELECT ON TA_VISTAS TO kt410_operador;
