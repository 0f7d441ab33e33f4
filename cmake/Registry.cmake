# Placeholder until the registry reader lands: an empty interface target.
add_library(quenzar1_registry INTERFACE)
