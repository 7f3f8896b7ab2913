// The catalog views of the OCI layer (see ocicatalog.h). Names are upper-cased as the client's
// catalogs keep them; the user's objects are those of the current schema, all owners' those of
// every schema but the server's own and the layers' catalog schemas.
#include "dams/oracle/ocicatalog.h"

namespace ocil {

const std::vector<std::string>& catalogStatements()
{
    static const std::vector<std::string> statements = {
        "CREATE DOMAIN long AS text",
        "CREATE DOMAIN long_raw AS bytea",
        "CREATE DOMAIN clob AS text",
        "CREATE DOMAIN blob AS bytea",
        "CREATE FUNCTION type_name(t oid) RETURNS text LANGUAGE sql STABLE AS $$ "
        "SELECT CASE typ.typname WHEN 'long' THEN 'LONG' WHEN 'long_raw' THEN 'LONG RAW' WHEN 'clob' THEN 'CLOB' "
        "WHEN 'blob' THEN 'BLOB' WHEN 'bpchar' THEN 'CHAR' WHEN 'float4' THEN 'FLOAT' WHEN 'float8' THEN 'FLOAT' "
        "WHEN 'int2' THEN 'NUMBER' WHEN 'int4' THEN 'NUMBER' WHEN 'int8' THEN 'NUMBER' WHEN 'numeric' THEN 'NUMBER' "
        "WHEN 'date' THEN 'DATE' WHEN 'timestamp' THEN 'DATE' WHEN 'timestamptz' THEN 'DATE' WHEN 'bytea' THEN 'RAW' "
        "ELSE 'VARCHAR2' END FROM pg_type typ WHERE typ.oid = t $$",
        "CREATE FUNCTION type_length(t oid, m integer) RETURNS integer LANGUAGE sql STABLE AS $$ "
        "SELECT CASE WHEN typ.typname IN ('varchar', 'bpchar') AND m > 4 THEN m - 4 "
        "WHEN typ.typname IN ('int2', 'int4', 'int8', 'numeric', 'float4', 'float8') THEN 22 "
        "WHEN typ.typname IN ('date', 'timestamp', 'timestamptz') THEN 7 WHEN typ.typname = 'bytea' THEN 2000 "
        "ELSE 4000 END FROM pg_type typ WHERE typ.oid = t $$",
        "CREATE FUNCTION type_scale(t oid, m integer) RETURNS integer LANGUAGE sql STABLE AS $$ "
        "SELECT CASE WHEN typ.typname = 'numeric' AND m >= 4 THEN (m - 4) & 65535 "
        "WHEN typ.typname IN ('int2', 'int4', 'int8') THEN 0 END FROM pg_type typ WHERE typ.oid = t $$",
        "CREATE VIEW dual AS SELECT 'X'::varchar(1) AS dummy",
        "CREATE VIEW v$version AS SELECT ('zarvo client layer Release 8.1.7.0.0 - ' || version())::varchar(1000) "
        "AS banner",
        "CREATE VIEW relations AS SELECT c.oid AS relid, upper(n.nspname) AS owner, upper(c.relname) AS name, "
        "c.relkind, n.nspname = current_schema() AS mine FROM pg_class c JOIN pg_namespace n ON n.oid = "
        "c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm') AND n.nspname NOT IN ('pg_catalog', "
        "'information_schema') AND n.nspname NOT LIKE 'pg\\_%' AND n.nspname NOT LIKE 'zv\\_%'",
        "CREATE VIEW user_tables AS SELECT name AS table_name FROM relations WHERE mine AND relkind IN ('r', 'p')",
        "CREATE VIEW all_tables AS SELECT owner, name AS table_name FROM relations WHERE relkind IN ('r', 'p')",
        "CREATE VIEW user_views AS SELECT name AS view_name FROM relations WHERE mine AND relkind IN ('v', 'm')",
        "CREATE VIEW all_views AS SELECT owner, name AS view_name FROM relations WHERE relkind IN ('v', 'm')",
        "CREATE VIEW tab AS SELECT name AS tname, CASE WHEN relkind IN ('v', 'm') THEN 'VIEW' ELSE 'TABLE' END "
        "AS tabtype FROM relations WHERE mine",
        "CREATE VIEW accessible_tables AS SELECT name AS table_name, CASE WHEN relkind IN ('v', 'm') THEN 'VIEW' "
        "ELSE 'TABLE' END AS table_type FROM relations WHERE mine",
        "CREATE VIEW table_columns AS SELECT r.owner, r.mine, r.name AS table_name, upper(a.attname) AS "
        "column_name, a.attnum AS column_id, type_name(a.atttypid) AS data_type, type_length(a.atttypid, "
        "a.atttypmod) AS data_length, type_scale(a.atttypid, a.atttypmod) AS data_scale, CASE WHEN a.attnotnull "
        "THEN 'N' ELSE 'Y' END AS nullable, col_description(r.relid, a.attnum) AS comments FROM relations r JOIN "
        "pg_attribute a ON a.attrelid = r.relid WHERE a.attnum > 0 AND NOT a.attisdropped",
        "CREATE VIEW user_tab_columns AS SELECT table_name, column_name, data_type, data_length, data_scale, "
        "nullable, column_id FROM table_columns WHERE mine",
        "CREATE VIEW all_tab_columns AS SELECT owner, table_name, column_name, data_type, data_length, "
        "data_scale, nullable, column_id FROM table_columns",
        "CREATE VIEW accessible_columns AS SELECT table_name, column_name, data_type, data_length, data_scale, "
        "nullable, column_id FROM table_columns WHERE mine",
        "CREATE VIEW user_col_comments AS SELECT table_name, column_name, comments FROM table_columns WHERE mine",
        "CREATE VIEW all_col_comments AS SELECT owner, table_name, column_name, comments FROM table_columns",
        "CREATE VIEW col AS SELECT table_name AS tname, column_name AS cname, data_type AS coltype, data_length "
        "AS width, data_scale AS scale, nullable AS nulls, comments AS remarks, column_id AS colno FROM "
        "table_columns WHERE mine",
        "CREATE VIEW index_columns AS SELECT r.owner, r.mine, r.name AS table_name, upper(ic.relname) AS "
        "index_name, CASE WHEN i.indisunique THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS uniqueness, upper(a.attname) "
        "AS column_name, k.position AS column_position FROM pg_index i JOIN relations r ON r.relid = i.indrelid "
        "JOIN pg_class ic ON ic.oid = i.indexrelid CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH "
        "ORDINALITY AS k(attnum, position) JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum",
        "CREATE VIEW user_indexes AS SELECT DISTINCT index_name, table_name, uniqueness FROM index_columns WHERE "
        "mine",
        "CREATE VIEW all_indexes AS SELECT DISTINCT owner, index_name, owner AS table_owner, table_name, "
        "uniqueness FROM index_columns",
        "CREATE VIEW user_ind_columns AS SELECT index_name, table_name, column_name, column_position FROM "
        "index_columns WHERE mine",
        "CREATE VIEW all_ind_columns AS SELECT owner AS index_owner, index_name, owner AS table_owner, "
        "table_name, column_name, column_position FROM index_columns",
        "CREATE VIEW indexes AS SELECT table_name AS tname, index_name AS iname, column_name AS colnames, "
        "column_position AS seq, uniqueness AS indextype FROM index_columns WHERE mine",
        "CREATE VIEW constraint_columns AS SELECT r.owner, r.mine, r.name AS table_name, upper(con.conname) AS "
        "constraint_name, CASE con.contype WHEN 'p' THEN 'P' WHEN 'u' THEN 'U' WHEN 'f' THEN 'R' ELSE 'C' END "
        "AS constraint_type, upper(a.attname) AS column_name, k.position FROM pg_constraint con JOIN relations r "
        "ON r.relid = con.conrelid CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, position) JOIN "
        "pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.attnum",
        "CREATE VIEW user_constraints AS SELECT DISTINCT constraint_name, constraint_type, table_name FROM "
        "constraint_columns WHERE mine",
        "CREATE VIEW all_constraints AS SELECT DISTINCT owner, constraint_name, constraint_type, table_name FROM "
        "constraint_columns",
        "CREATE VIEW user_cons_columns AS SELECT constraint_name, table_name, column_name, position FROM "
        "constraint_columns WHERE mine",
        "CREATE VIEW all_cons_columns AS SELECT owner, constraint_name, table_name, column_name, position FROM "
        "constraint_columns",
    };
    return statements;
}

}  // namespace ocil
