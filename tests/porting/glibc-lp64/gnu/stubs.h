// glibc's list of the functions it lacks on a processor, chosen by processor; none concerns the
// plugin, and for a processor glibc was not built for there is no list to choose.
