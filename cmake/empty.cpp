// An empty translation unit, so a module without sources still builds a library.
