// placeholder so the library has a translation unit until its room is filled
