# npm packages of a folder, installed with `npm ci` when its lock file changes.
find_program(NPM npm REQUIRED)

# Sets <stamp_var> to the file that marks the install done, for DEPENDS.
function(add_npm_ci dir comment stamp_var)
  add_custom_command(
    OUTPUT ${dir}/node_modules/.package-lock.json
    COMMAND ${NPM} ci --no-audit --no-fund
    DEPENDS ${dir}/package.json ${dir}/package-lock.json
    WORKING_DIRECTORY ${dir}
    COMMENT "${comment} (npm ci)"
    VERBATIM)
  set(${stamp_var} ${dir}/node_modules/.package-lock.json PARENT_SCOPE)
endfunction()
