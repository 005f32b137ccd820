# The suites of the Windows build: those that need neither the file calls nor the file store
# (text conversion, the store file's format, the registry contract, registry access through text
# paths, the settings loader), run on the Windows registry and the in-memory double, and the
# Windows registry's own. Left out until the file calls have a Windows form: the reader,
# unpacking, object-ID and view suites (they read through common/io.cpp), the file store's
# suites and the tool's.
quindle_add_test(NAME common_tests SOURCES common/text_test.cpp LIBRARIES quindle::common)
quindle_add_test(NAME settings_tests
                 SOURCES settings/registry_contract_test.cpp settings/export_text_test.cpp
                         settings/register_mod_test.cpp settings/settings_mod_test.cpp
                         settings/utf16_text_test.cpp settings/windows_registry_test.cpp
                         settings/windows_backend.cpp
                 LIBRARIES quindle::settings quindle::testsupport)
