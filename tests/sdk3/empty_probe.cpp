// Nothing but the kit: a library that registers no module.
