// The catalog views of the ESQL and object-interface layers (see ifxcatalog.h).
#include "dams/esql/ifxcatalog.h"

namespace ifxcat {

// Gives the setup statements in the order they have to run, because some refer to objects created
// by earlier ones: syscolumns calls coltype and collength, and informix.sysprocbody needs both the
// informix schema and ifxtypename. Most names are unqualified, so they land in the schema that is
// current on the session. That schema must be zv_ifx_catalog (catalogSchema), since sysprocbody
// calls zv_ifx_catalog.ifxtypename by its full name. Most entries are plain CREATE without OR
// REPLACE, so running the list again in a schema that already has these objects fails at coltype,
// its first entry.
const std::vector<std::string>& catalogStatements()
{
    // coltype yields the header's type codes plus 256 for a required column: a NOT NULL int4 gives
    // 2 + 256 = 258, a nullable numeric 5, a type not listed 13. collength undoes PostgreSQL's
    // type modifier, which carries an extra 4: varchar(30) has modifier 34 and gives 30,
    // numeric(10,2) gives 10 * 256 + 2 = 2562, and numeric without a modifier gives 4096 + 255 =
    // 4351. The sixteen part columns of sysindexes read indkey from subscript 0, and coalesce
    // turns a missing position into 0. The views ending in WHERE false exist so that queries
    // naming them run and find no rows.
    static const std::vector<std::string> statements = {
        "CREATE FUNCTION coltype(t oid, required boolean) RETURNS integer LANGUAGE sql STABLE AS $$ "
        "SELECT CASE typ.typname WHEN 'bpchar' THEN 0 WHEN 'int2' THEN 1 WHEN 'int4' THEN 2 WHEN 'int8' THEN 2 "
        "WHEN 'float8' THEN 3 WHEN 'float4' THEN 4 WHEN 'numeric' THEN 5 WHEN 'date' THEN 7 WHEN 'timestamp' "
        "THEN 10 WHEN 'timestamptz' THEN 10 WHEN 'bytea' THEN 11 WHEN 'text' THEN 12 WHEN 'varchar' THEN 13 "
        "WHEN 'interval' THEN 14 WHEN 'bool' THEN 45 ELSE 13 END + CASE WHEN required THEN 256 ELSE 0 END "
        "FROM pg_type typ WHERE typ.oid = t $$",
        "CREATE FUNCTION collength(t oid, m integer) RETURNS integer LANGUAGE sql STABLE AS $$ "
        "SELECT CASE WHEN typ.typname IN ('varchar', 'bpchar') AND m > 4 THEN m - 4 "
        "WHEN typ.typname = 'numeric' AND m >= 4 THEN (((m - 4) >> 16) & 255) * 256 + ((m - 4) & 255) "
        "WHEN typ.typname = 'numeric' THEN 4096 + 255 WHEN typ.typname IN ('timestamp', 'timestamptz') THEN 4365 "
        "WHEN typ.typname IN ('int4', 'int8', 'float4', 'date') THEN 4 WHEN typ.typname = 'int2' THEN 2 "
        "WHEN typ.typname = 'float8' THEN 8 WHEN typ.typname = 'bool' THEN 1 WHEN typ.typname IN ('text', "
        "'bytea') THEN 56 ELSE 255 END FROM pg_type typ WHERE typ.oid = t $$",
        "CREATE FUNCTION dbinfo(what text, how text) RETURNS text LANGUAGE sql STABLE AS $$ "
        "SELECT 'zarvo client layer 9.40 - ' || version() $$",
        "CREATE VIEW systables AS SELECT c.oid::integer AS tabid, c.relname::varchar(128) AS tabname, "
        "n.nspname::varchar(32) AS owner, CASE WHEN c.relkind IN ('v', 'm') THEN 'V' ELSE 'T' END::char(1) AS "
        "tabtype, c.relnatts::integer AS ncols, current_database()::varchar(128) AS dbname FROM pg_class c JOIN "
        "pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm') AND "
        "pg_table_is_visible(c.oid) AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT "
        "LIKE 'zv\\_%' UNION ALL SELECT 0, 'systables', 'informix', 'V', 6, current_database()",
        "CREATE VIEW syscolumns AS SELECT c.oid::integer AS tabid, a.attname::varchar(128) AS colname, "
        "a.attnum::integer AS colno, coltype(a.atttypid, a.attnotnull) AS coltype, collength(a.atttypid, "
        "a.atttypmod) AS collength FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid WHERE a.attnum > 0 "
        "AND NOT a.attisdropped AND c.relkind IN ('r', 'p', 'v', 'm')",
        "CREATE VIEW sysindexes AS SELECT ic.relname::varchar(128) AS idxname, n.nspname::varchar(32) AS owner, "
        "i.indrelid::integer AS tabid, CASE WHEN i.indisunique THEN 'U' ELSE 'D' END::char(1) AS idxtype, "
        "coalesce(i.indkey[0], 0)::integer AS part1, coalesce(i.indkey[1], 0)::integer AS part2, "
        "coalesce(i.indkey[2], 0)::integer AS part3, coalesce(i.indkey[3], 0)::integer AS part4, "
        "coalesce(i.indkey[4], 0)::integer AS part5, coalesce(i.indkey[5], 0)::integer AS part6, "
        "coalesce(i.indkey[6], 0)::integer AS part7, coalesce(i.indkey[7], 0)::integer AS part8, "
        "coalesce(i.indkey[8], 0)::integer AS part9, coalesce(i.indkey[9], 0)::integer AS part10, "
        "coalesce(i.indkey[10], 0)::integer AS part11, coalesce(i.indkey[11], 0)::integer AS part12, "
        "coalesce(i.indkey[12], 0)::integer AS part13, coalesce(i.indkey[13], 0)::integer AS part14, "
        "coalesce(i.indkey[14], 0)::integer AS part15, coalesce(i.indkey[15], 0)::integer AS part16 "
        "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_namespace n ON n.oid = ic.relnamespace",
        "CREATE VIEW sysconstraints AS SELECT con.conname::varchar(128) AS constrname, n.nspname::varchar(32) AS "
        "owner, con.conrelid::integer AS tabid, CASE con.contype WHEN 'p' THEN 'P' WHEN 'u' THEN 'U' WHEN 'f' "
        "THEN 'R' ELSE 'C' END::char(1) AS constrtype, ic.relname::varchar(128) AS idxname FROM pg_constraint con "
        "JOIN pg_namespace n ON n.oid = con.connamespace LEFT JOIN pg_class ic ON ic.oid = con.conindid WHERE "
        "con.conrelid <> 0",
        "CREATE VIEW syscolattribs AS SELECT 0::integer AS tabid, 0::integer AS colno, ''::varchar(128) AS "
        "sbspace WHERE false",
        "CREATE VIEW sysxtdtypes AS SELECT 0::integer AS extended_id, ''::varchar(128) AS name WHERE false",
        "CREATE VIEW sysprocedures AS SELECT p.proname::varchar(128) AS procname, n.nspname::varchar(32) AS owner, "
        "p.oid::integer AS procid, CASE WHEN p.prokind = 'p' THEN 't' ELSE 'f' END::char(1) AS isproc FROM "
        "pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname NOT IN ('pg_catalog', "
        "'information_schema') AND n.nspname NOT LIKE 'zv\\_%'",
        "CREATE VIEW columns AS SELECT table_name::varchar(128) AS table_name, column_name::varchar(128) AS "
        "column_name, is_nullable::varchar(3) AS is_nullable, ordinal_position::integer AS ordinal_position FROM "
        "information_schema.columns WHERE table_schema = current_schema() ORDER BY ordinal_position",
        "CREATE SCHEMA IF NOT EXISTS informix",
        // A routine's text as the client's catalog keeps it: its parameters and return type under
        // the client's type names, so that the module reads them as it reads its columns' types.
        "CREATE FUNCTION ifxtypename(t oid) RETURNS text LANGUAGE sql STABLE AS $$ "
        "SELECT CASE typ.typname WHEN 'bpchar' THEN 'char' WHEN 'varchar' THEN 'varchar' WHEN 'int2' THEN "
        "'smallint' WHEN 'int4' THEN 'integer' WHEN 'int8' THEN 'int8' WHEN 'float8' THEN 'float' WHEN 'float4' "
        "THEN 'smallfloat' WHEN 'numeric' THEN 'decimal' WHEN 'date' THEN 'date' WHEN 'timestamp' THEN 'datetime' "
        "WHEN 'timestamptz' THEN 'datetime' WHEN 'bytea' THEN 'byte' WHEN 'text' THEN 'text' WHEN 'interval' THEN "
        "'interval' WHEN 'bool' THEN 'boolean' ELSE typ.typname::text END FROM pg_type typ WHERE typ.oid = t $$",
        "CREATE OR REPLACE VIEW informix.sysprocbody AS SELECT p.oid::integer AS procid, 'T'::char(1) AS datakey, "
        "('create ' || CASE WHEN p.prokind = 'p' THEN 'procedure ' ELSE 'function ' END || p.proname || '(' || "
        "coalesce((SELECT string_agg(CASE WHEN a.m IN ('o', 'b') THEN 'OUT ' ELSE '' END || "
        "coalesce(nullif(a.n, ''), 'p' || a.i) || ' ' || zv_ifx_catalog.ifxtypename(a.t), ', ' ORDER BY a.i) "
        "FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames, p.proargmodes) WITH "
        "ORDINALITY AS a(t, n, m, i) WHERE coalesce(a.m, 'i') <> 't'), '') || ')' || CASE WHEN p.prokind = 'f' "
        "AND p.prorettype <> 'void'::regtype AND p.prorettype <> 'record'::regtype THEN ' returning ' || "
        "zv_ifx_catalog.ifxtypename(p.prorettype) ELSE '' END || ';')::text AS data FROM pg_proc p",
        "GRANT USAGE ON SCHEMA informix TO PUBLIC",
    };
    // The list is built on the first call and lives until the program ends, so a caller may keep
    // the reference or pointers into its strings. It is const and shared by all callers, so one
    // that needs to change a statement has to work on its own copy.
    return statements;
}

}  // namespace ifxcat
