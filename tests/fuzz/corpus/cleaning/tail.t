garbage<resource/>
0

