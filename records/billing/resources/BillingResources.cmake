# Embeds the system invoice template ("DefaultInvoiceTemplate_xlsxz": an 8-byte length, then one zlib stream)
# into bcv_records as a byte array, regenerated when the file changes.
set(bcv_template_file "${CMAKE_CURRENT_LIST_DIR}/DefaultInvoiceTemplate.xlsxz")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${bcv_template_file}")
file(READ "${bcv_template_file}" bcv_template_hex HEX)
string(LENGTH "${bcv_template_hex}" bcv_template_hex_length)
math(EXPR bcv_template_size "${bcv_template_hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bcv_template_bytes "${bcv_template_hex}")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/DefaultInvoiceTemplateResource.cpp.in"
    "// Generated from records/billing/resources/DefaultInvoiceTemplate.xlsxz; do not edit.\n"
    "#include \"records/billing/BillingResources.h\"\n\n"
    "namespace bcv {\n\nQByteArray DefaultInvoiceTemplateResource()\n{\n"
    "    static const unsigned char kBytes[] = {${bcv_template_bytes}};\n"
    "    return QByteArray::fromRawData(reinterpret_cast<const char *>(kBytes), ${bcv_template_size});\n}\n\n"
    "} // namespace bcv\n")
configure_file("${CMAKE_CURRENT_BINARY_DIR}/DefaultInvoiceTemplateResource.cpp.in"
    "${CMAKE_CURRENT_BINARY_DIR}/DefaultInvoiceTemplateResource.cpp" COPYONLY)
target_sources(bcv_records PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/DefaultInvoiceTemplateResource.cpp")
