[Help]
Col=NoCol

[DocSet]
Wrap=1
FontAC=1
