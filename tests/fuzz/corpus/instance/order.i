<?xml version="1.0" encoding="utf8"?>
<Forms>
<instanceInfo>
<TemplateId>7</TemplateId>
<formName>AllKinds</formName>
<required/>
</instanceInfo>
<instanceData>
<Page_1>
<texteditLast>late</texteditLast>
</Page_1>
<Page_0>
<checkboxOne>1</checkboxOne>
<textedit>x</textedit>
<select>Gamma</select>
</Page_0>
</instanceData>
</Forms>
