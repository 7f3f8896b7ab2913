// dams/oracle/ocicatalog: the schema of views with which the OCI layer answers its client's
// catalog questions from PostgreSQL's catalog, and the client's large types as domains.
#pragma once

#include <string>
#include <vector>

namespace ocil {

inline constexpr const char* catalogSchema = "zv_oci_catalog";
inline constexpr int catalogVersion = 1;
// The statements that make the schema's types, functions and views, in order.
const std::vector<std::string>& catalogStatements();

}  // namespace ocil
