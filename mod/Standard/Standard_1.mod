<HTML>
<HEAD>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=ISO-8859-1">
|BASEREF|
<TITLE>Newsletter</TITLE>
<STYLE TYPE="text/css">
body { margin: 0; padding: 16px 0; background-color: #F4F1EA; background-image: URL(imgbgr.png); }
table.page { border: 2px solid #1F5F8B; }
td.header { padding: 10px 10px 0 10px; }
td.article { padding: 0 10px 10px 10px; }
td.textframe { background-color: #FFFFFF; padding: 10px; vertical-align: top; }
td.pictureframe { background-color: #E8EEF3; padding: 6px; vertical-align: top; text-align: center; }
td.foot { padding: 10px; }
img.articleimage { border: 0; width: 100%; }
.caption { color: #1F5F8B; |T0font-size| |T0font-family| |T0font-style| |T0font-weight| margin: 0 0 8px 0; }
.preamble { color: #2B333B; |T1font-size| |T1font-family| |T1font-style| |T1font-weight| margin: 0 0 8px 0; }
.bodytext { color: #222222; |T2font-size| |T2font-family| |T2font-style| |T2font-weight| |word-wrap| }
.picturetext { color: #2B333B; |T3font-size| |T3font-family| |T3font-style| |T3font-weight| margin: 4px 0 0 0; }
.edition { color: #2B333B; font-size: 12px; font-family: Helvetica, Arial, Verdana; padding: 6px 0 0 0; }
.unsubscribe { color: #222222; font-size: 11px; font-family: Helvetica, Arial, Verdana; }
</STYLE>
</HEAD>
<BODY LINK="#1F5F8B" VLINK="#6B3FA0">
<CENTER>
<TABLE CLASS="page" WIDTH="660" CELLPADDING="0" CELLSPACING="0">
<TR><TD CLASS="header"><img src="./imgheader.jpg" border=0><br>
<img src="./blanco.gif" border="0" height="6"><br>
<DIV CLASS="edition">|EDITION| &middot; |DATE|</DIV></TD></TR>
<TR><TD CLASS="article">
<TABLE WIDTH="640" CELLPADDING="0" CELLSPACING="0"><TR>
<TD CLASS="textframe" WIDTH="320">
<DIV CLASS="caption">|TXT0|</DIV>
<!-- /Prea --><DIV CLASS="preamble">|TXT1|</DIV><!-- Prea\ -->
<DIV CLASS="bodytext">|TXT2|</DIV>
</TD>
<!-- /PCELL --><TD WIDTH="20"></TD><TD CLASS="pictureframe" WIDTH="300"><!---IMGAHREF/---><IMG CLASS="articleimage" SRC="|ARTICLEIMAGE|" ALT=""><!---/IMGAHREF---><DIV CLASS="picturetext">|TXT3|</DIV></TD><!-- PCELL/ -->
</TR></TABLE>
</TD></TR>
