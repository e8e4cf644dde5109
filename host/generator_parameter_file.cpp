#include "generator_parameter_file.h"

#include "generator_table.h"
#include "toml_reader.h"

GeneratorParameters load_parameter_file(const std::string &path)
{
    const TomlDocument document = parse_toml_file(path);
    TomlTable root(document.root());
    root.accepts({"generator"});
    GeneratorParameters parameters = read_generator_table(root.table("generator").strict());
    root.reject_unknown_keys();
    return parameters;
}
