// Preview tests follow.
