@ECHO OFF
; Disk space of the host
DF -h .
