@ECHO OFF
REM Date and time
DATE
TIME
