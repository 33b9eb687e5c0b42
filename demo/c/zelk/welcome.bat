@ECHO OFF
REM Read the welcome text
TYPE C:\DATA\WELCOME.TXT
